#pragma once

#include <string>

namespace ozmira::buildinfo {

// Which build is running.
struct Info {
  std::string Version;           // "dev" unless the build names one
  std::string GitCommit;         // at most 12 characters, "-dirty" appended for uncommitted changes
  std::string BuildTime;         // build or commit time
  std::string ToolchainVersion;  // the compiler that built the program
  std::string Platform;          // "linux/amd64"
};

// The running build's Info: worked out on the first call, the same value
// on every later one; safe from any thread.
Info Current();

}  // namespace ozmira::buildinfo
