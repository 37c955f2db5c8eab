#include "cmd/ozmira/startup.h"

#include <sys/stat.h>

#include "base/context.h"
#include "client/connect.h"
#include "client/methods.h"

namespace ozmira::cmd {

std::string connectionHint(const client::Config& config) {
  struct stat info;
  if (::stat(config.DaemonBinary.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return std::string(kInstallHint);
  return "Ozmira daemon log: " + config.DaemonLog;
}

int runStartup(std::span<const std::string> args, std::ostream& err, const InterfaceRunner& runInterface) {
  auto config = client::ParseConfig(args);
  if (!config) {
    err << config.error().flagOutput << config.error().error.message() << "\n" << std::flush;
    return 2;
  }

  auto transport = client::Connect(base::Context::background().withTimeout(kConnectBudget), *config);
  if (!transport) {
    err << "ozmira: " << transport.error().message() << "\n" << connectionHint(*config) << "\n" << std::flush;
    return 1;
  }

  // hello runs under its method's own deadline.
  auto hello = client::hello(transport->get(), base::Context::background(), config->CWD);
  if (!hello) {
    err << "ozmira: plugin handshake: " << hello.error().message() << "\n" << std::flush;
    return 1;
  }

  if (auto ran = runInterface(*transport, *config, *hello); !ran) {
    err << "ozmira: " << ran.error().message() << "\n" << std::flush;
    return 1;
  }
  (void)(*transport)->Close();
  return 0;
}

}  // namespace ozmira::cmd
