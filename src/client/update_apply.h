#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/context.h"
#include "base/error.h"
#include "client/install_script.h"

// Applying an update: the registry's installer script run non-interactively
// with bash, under the caller's context.
namespace ozmira::client {

struct UpdateApplyOptions {
  std::string Registry;    // override, resolved like the update check's
  std::string Channel;     // override, resolved like the update check's
  std::string ScriptPath;  // a local installer to run instead of downloading one
  std::optional<DownloadClient> HTTPClient;  // absent: a 120 s limit
};

struct UpdateApplyResult {
  bool OK = false;  // the installer ran and succeeded
  bool RestartRequired = true;
  std::string Registry;
  std::string Channel;
  std::string Method = "install.sh --noninteractive";
  // The command line run or attempted; empty when nothing could be run.
  std::string Command;
  // stdout and stderr as written, trimmed, at most the last 8000 bytes.
  std::string Output;
  std::string Error;
  base::Clock::duration Duration{0};
};

// The time limit callers give the apply's context: 10 minutes.
base::Clock::duration DefaultApplyTimeout();

// Downloads <registry>/install.sh (unless options name a script) and runs
// "bash <script> --noninteractive" in a process group of its own with
// OZMIRA_REGISTRY_URL and OZMIRA_CHANNEL set to the resolved values, reading
// the null device. When ctx ends, the installer is killed with its children
// and the run fails as killed ("signal: killed"), its output so far kept.
// Only an https or a loopback registry is accepted. A downloaded script is
// deleted on return.
// The error is absent on success; for a failed run it is the first line of
// the result's Error.
std::pair<UpdateApplyResult, std::optional<base::Error>> ApplyUpdate(const base::Context& ctx,
                                                                     const UpdateApplyOptions& options);

// The trimmed text up to its first line feed, trimmed again.
std::string firstLine(std::string_view text);

}  // namespace ozmira::client
