/*
 * Turns the command line into Options through a table that maps each flag with a value to the
 * member it fills, and stops at the first argument it cannot use.
 */
#include "runtime/options.h"

#include <map>
#include <string_view>

namespace ozmira::testruntime {

Expected<Options> parseOptions(int argc, char** argv) {
  Options options;
  const std::map<std::string_view, std::string*> valued{
      {"--scenario", &options.scenarioPath}, {"--socket", &options.socketPath},
      {"--tcp", &options.tcpAddress},        {"--control", &options.controlPath},
      {"--log", &options.logPath},
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--exit-with-parent") {
      options.exitWithParent = true;
      continue;
    }
    auto it = valued.find(arg);
    if (it == valued.end()) return std::unexpected("unknown argument " + std::string(arg));
    // The next argument is taken as the value whatever it looks like: "--log --tcp" sets logPath
    // to "--tcp". A repeated flag keeps its last value.
    if (i + 1 >= argc) return std::unexpected(std::string(arg) + " needs a value");
    *it->second = argv[++i];
  }
  if (options.socketPath.empty()) return std::unexpected("--socket is required");
  return options;
}

}  // namespace ozmira::testruntime
