// ozmira-test-registry: an update registry on loopback for the demo and
// the tests. "ozmira-test-registry CATALOGUE [--installer SCRIPT]
// [--exit-with-parent]" serves the channel catalogue file (and the installer
// script file at /install.sh) and prints {"registry": BASE_URL} once it
// listens; SIGTERM or SIGINT stop it.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "runtime/stop_signals.h"
#include "runtime/update_registry.h"

namespace {

struct Arguments {
  std::string catalogue;
  std::optional<std::string> installer;
  bool exitWithParent = false;
};

// Gives none for every kind of misuse, and main then prints the usage text and exits with 2.
std::optional<Arguments> parseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--exit-with-parent") {
      arguments.exitWithParent = true;
    } else if (argument == "--installer" && i + 1 < argc) {
      // As the last argument, "--installer" has no value; it then fails this branch and the next
      // and ends in the refusal.
      arguments.installer = argv[++i];
    } else if (arguments.catalogue.empty() && !argument.starts_with("--")) {
      // Only the first bare argument lands here. A second one finds catalogue already filled and
      // is refused.
      arguments.catalogue = argument;
    } else {
      return std::nullopt;
    }
  }
  if (arguments.catalogue.empty()) return std::nullopt;
  return arguments;
}

std::optional<std::string> fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // None means the file could not be opened; an empty file gives an empty text instead.
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ozmira::testruntime;
  const auto arguments = parseArguments(argc, argv);
  if (!arguments) {
    fmt::print(stderr, "usage: ozmira-test-registry CATALOGUE [--installer SCRIPT] [--exit-with-parent]\n");
    return 2;
  }
  if (arguments->exitWithParent) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The starter may have died before prctl took effect, and then no death signal would come.
    if (::getppid() == 1) return 0;
  }
  // Done before the registry starts, so any thread created from then on inherits the blocked
  // signals and they wait for sigwait.
  const sigset_t stopSignals = blockStopSignals();
  std::ifstream file(arguments->catalogue);
  // With exceptions turned off, bad JSON gives a discarded value. A catalogue that cannot be
  // opened reads as empty input and gives the same; either way the value goes on to
  // UpdateRegistry::start.
  nlohmann::json catalogue = nlohmann::json::parse(file, nullptr, false);
  std::optional<std::string> installer;
  if (arguments->installer) {
    installer = fileText(*arguments->installer);
    if (!installer) {
      fmt::print(stderr, "ozmira-test-registry: cannot read {}\n", *arguments->installer);
      return 1;
    }
  }
  auto registry = UpdateRegistry::start(std::move(catalogue), std::move(installer));
  if (!registry) {
    fmt::print(stderr, "ozmira-test-registry: {}: {}\n", arguments->catalogue, registry.error());
    return 1;
  }
  fmt::print("{}\n", nlohmann::json{{"registry", (*registry)->base()}}.dump());
  // Whoever reads this through a pipe would otherwise not see the line while the program waits
  // below.
  std::fflush(stdout);
  int signal = 0;
  // registry stays in scope during the wait and is destroyed when main returns.
  sigwait(&stopSignals, &signal);
  return 0;
}
