#pragma once

#include <map>
#include <string>

#include "runtime/socket.h"

namespace ozmira::testruntime {

// Where the test runtime listens and what it reads and writes.
struct Options {
  std::string scenarioPath;  // empty: the empty scenario
  std::string socketPath;    // the plugin socket (required)
  std::string tcpAddress;    // "host:port" for the plugin protocol on TCP; empty: none
  std::string controlPath;   // the control socket; empty: none
  std::string logPath;       // the JSON-lines request log; empty: none
  bool exitWithParent = false;
  // Values for the "${name}" placeholders of the scenario.
  std::map<std::string, std::string> variables;
};

Expected<Options> parseOptions(int argc, char** argv);

inline constexpr const char* kUsage =
    "usage: ozmira-test-runtime --socket PATH [--tcp HOST:PORT] [--control PATH] [--log PATH]\n"
    "                           [--scenario FILE] [--exit-with-parent]\n";

}  // namespace ozmira::testruntime
