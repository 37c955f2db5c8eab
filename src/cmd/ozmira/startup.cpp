#include "cmd/ozmira/startup.h"

#include <sys/stat.h>

#include "base/context.h"
#include "base/format.h"
#include "client/connect.h"
#include "client/methods.h"

namespace ozmira::cmd {
namespace {

// Writes one line of a message. Its text comes from outside (the runtime,
// files, the command line, the environment), so whatever controls it holds
// are shown as escapes rather than obeyed by the terminal.
void printLine(std::ostream& err, std::string_view prefix, std::string_view text) {
  err << prefix << base::escapeUnprintable(text) << "\n" << std::flush;
}

}  // namespace

std::string connectionHint(const client::Config& config) {
  struct stat info;
  if (::stat(config.DaemonBinary.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return std::string(kInstallHint);
  return "Ozmira daemon log: " + config.DaemonLog;
}

int runStartup(std::span<const std::string> args, std::ostream& err, const InterfaceRunner& runInterface) {
  auto config = client::ParseConfig(args);
  if (!config) {
    // The flag parser's usage text is laid out with line feeds and tabs.
    err << base::escapeUnprintable(config.error().flagOutput, "\n\t");
    printLine(err, "", config.error().error.message());
    return 2;
  }

  auto transport = client::Connect(base::Context::background().withTimeout(kConnectBudget), *config);
  if (!transport) {
    printLine(err, "ozmira: ", transport.error().message());
    printLine(err, "", connectionHint(*config));
    return 1;
  }

  // hello runs under its method's own deadline.
  auto hello = client::hello(transport->get(), base::Context::background(), config->CWD);
  if (!hello) {
    printLine(err, "ozmira: plugin handshake: ", hello.error().message());
    return 1;
  }

  if (auto ran = runInterface(*transport, *config, *hello); !ran) {
    printLine(err, "ozmira: ", ran.error().message());
    return 1;
  }
  (void)(*transport)->Close();
  return 0;
}

}  // namespace ozmira::cmd
