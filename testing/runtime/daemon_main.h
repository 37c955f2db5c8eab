#pragma once

// Runs the test runtime in its daemon form (see daemon_env.h) until SIGTERM
// or SIGINT. Standard output gets one JSON line each: {"launch": report}
// first, {"opened": {"socket"|"tcp", "control"}} when the plugin socket
// opens, and {"ready": {"api": "host:port"}} once everything due at start
// listens. Gives the exit status.
namespace ozmira::testruntime {

int runDaemon(int argc, char** argv);

}  // namespace ozmira::testruntime
