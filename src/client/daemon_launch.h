#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/process.h"
#include "client/config.h"

// Launching the runtime daemon when nothing answers: detached, in its own
// process group, writing to its log, guarded by the start lock.
namespace ozmira::client {

// Checks the daemon executable, makes the log's and the Unix socket's
// directories (0700), takes the start lock in the log's directory, opens
// DaemonLog for appending (created 0600) and launches the daemon, unless
// another starter holds a fresh lock or the socket started answering
// meanwhile; in those cases it succeeds without a launch and touches no
// log. The lock is removed and the log closed when it returns.
base::Result<> startDaemon(const Config& config);

// Starts the daemon writing to the open log and lets it go: it is never
// waited for or signalled, and outlives the client.
base::Result<> launchDetached(int log, const Config& config);

// How launchDetached starts the daemon: the executable (made absolute, so
// it is the file startDaemon checked) with "-config" and DaemonConfig when
// that is set; stdin from the null device, stdout and stderr to copies of
// log; DaemonWorkdir, or the executable's directory; the socket, API base
// and trimmed token (when not empty) laid over our environment; a process
// group of its own.
base::Result<base::SpawnOptions> daemonSpawnOptions(const Config& config, int log);

// The directory part of path, cleaned: "." for a path without a slash.
std::string parentDir(std::string_view path);

}  // namespace ozmira::client
