#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/management_api.h"
#include "runtime/options.h"
#include "runtime/socket.h"

// The daemon form of the test runtime: started the way the client launches
// its daemon, "ozmira-test-runtime [-config FILE]", with the plugin socket,
// the management API base and its token in the environment.
namespace ozmira::testruntime {

// Whether the command line is the daemon form: no arguments, or "-config"
// and a file.
bool isDaemonForm(int argc, char** argv);

struct DaemonSettings {
  // The plugin socket (socketPath, or tcpAddress for "tcp://" host:port)
  // from OZMIRA_CODE_SOCKET; scenario, request log and control socket from
  // the configuration file.
  Options options;
  // The management API listens when OZMIRA_API_BASE names a loopback
  // "http://host:port"; the token is OZMIRA_API_TOKEN.
  bool serveApi = false;
  std::string apiHost;
  int apiPort = 0;
  ManagementSettings management;
  // false: the plugin socket opens only on a 2xx enable or reload.
  bool pluginEnabled = true;
  // The plugin socket opens this much after it is due.
  std::chrono::milliseconds socketDelay{0};
  // The runtime ends once this process is gone (0: never).
  pid_t exitWithPid = 0;
};

// The settings of a daemon-form command line: the environment through env
// (empty text for an unset variable) and the configuration file, a JSON
// object with the optional keys "scenario", "request_log", "control",
// "api_log" (paths), "plugin_enabled" (boolean), "socket_delay_ms",
// "health_status", "enable_status", "reload_status" and "exit_with_pid"
// (integers), and "variables" (texts by name, for the scenario's
// placeholders).
Expected<DaemonSettings> readDaemonSettings(int argc, char** argv,
                                            const std::function<std::string(const char*)>& env);

// What the process was started with, for tests to check a launch: its
// arguments, working directory, pid, process group and session, where its
// standard streams lead, the descriptors above 2 it found open, and the
// OZMIRA_* variables (the token's value never shown) with the names that
// occur more than once. Call it before opening anything.
nlohmann::json launchReport(int argc, char** argv);

}  // namespace ozmira::testruntime
