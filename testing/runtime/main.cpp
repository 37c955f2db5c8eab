// ozmira-test-runtime: plays the runtime daemon's plugin socket for tests.
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "runtime/daemon_env.h"
#include "runtime/daemon_main.h"
#include "runtime/options.h"
#include "runtime/server.h"
#include "runtime/stop_signals.h"

using namespace ozmira::testruntime;

namespace {

int failWith(const std::string& message) {
  fmt::print(stderr, "ozmira-test-runtime: {}\n", message);
  return 1;
}

}  // namespace

// Exit status 2 means the arguments were wrong, 1 that the scenario, the log or a listener could
// not be set up, and 0 a stop by signal or a starter that was already gone.
int main(int argc, char** argv) {
  // Launched the way the client launches its daemon.
  if (isDaemonForm(argc, argv)) return runDaemon(argc, argv);
  auto options = parseOptions(argc, argv);
  if (!options) {
    fmt::print(stderr, "ozmira-test-runtime: {}\n{}", options.error(), kUsage);
    return 2;
  }
  if (options->exitWithParent) {
    // A test that dies leaves no runtime behind.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that dies after the prctl call. One that died earlier
    // shows up here as a parent pid of 1.
    if (::getppid() == 1) return 0;
  }
  // sigwait below needs these signals blocked. Blocking them before the server exists lets every
  // thread created later inherit the mask, so none of them takes the signal by its default action.
  const sigset_t stopSignals = blockStopSignals();

  auto scenario = Scenario::load(options->scenarioPath);
  if (!scenario) return failWith(scenario.error());
  std::unique_ptr<RequestLog> log;
  if (!options->logPath.empty()) {
    auto opened = RequestLog::open(options->logPath);
    if (!opened) return failWith(opened.error());
    log = std::move(*opened);
  }

  Server server(std::move(*scenario), std::move(log));
  nlohmann::json ready{{"socket", options->socketPath}};
  if (auto r = server.listenUnix(options->socketPath); !r) return failWith(r.error());
  if (!options->tcpAddress.empty()) {
    auto address = server.listenTcp(options->tcpAddress);
    if (!address) return failWith(address.error());
    // Holds the address listenTcp gave back, not the text of the option.
    ready["tcp"] = *address;
  }
  if (!options->controlPath.empty()) {
    if (auto r = server.listenControl(options->controlPath); !r) return failWith(r.error());
    ready["control"] = options->controlPath;
  }
  // Reached only when every requested listener is up, so a failed start prints no ready line.
  server.start();
  // One line on standard output tells the starter where everything listens.
  fmt::print("{}\n", ready.dump());
  // Standard output to a pipe is block buffered; without the flush the line would stay in the
  // buffer while sigwait blocks.
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.stop();
  ::unlink(options->socketPath.c_str());
  if (!options->controlPath.empty()) ::unlink(options->controlPath.c_str());
  return 0;
}
