// ozmira-test-registry: an update registry on loopback for the demo and
// the tests. "ozmira-test-registry CATALOGUE [--exit-with-parent]" serves the
// channel catalogue file and prints {"registry": BASE_URL} once it listens;
// SIGTERM or SIGINT stop it.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <sys/prctl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "runtime/stop_signals.h"
#include "runtime/update_registry.h"

int main(int argc, char** argv) {
  using namespace ozmira::testruntime;
  const bool exitWithParent = argc == 3 && std::string_view(argv[2]) == "--exit-with-parent";
  if (argc != 2 && !exitWithParent) {
    fmt::print(stderr, "usage: ozmira-test-registry CATALOGUE [--exit-with-parent]\n");
    return 2;
  }
  if (exitWithParent) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() == 1) return 0;
  }
  const sigset_t stopSignals = blockStopSignals();
  std::ifstream file(argv[1]);
  nlohmann::json catalogue = nlohmann::json::parse(file, nullptr, false);
  auto registry = UpdateRegistry::start(std::move(catalogue));
  if (!registry) {
    fmt::print(stderr, "ozmira-test-registry: {}: {}\n", argv[1], registry.error());
    return 1;
  }
  fmt::print("{}\n", nlohmann::json{{"registry", (*registry)->base()}}.dump());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  return 0;
}
