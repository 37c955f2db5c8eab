#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/process.h"

// Running the real ozmira binary and the test runtime for end-to-end tests.
namespace ozmira::e2e {

using nlohmann::json;

// How one run of the client ended.
struct ClientRun {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

struct ClientOptions {
  std::vector<std::string> args;  // after the program name
  // "NAME=value" entries; the client sees only these, HOME and PATH.
  std::vector<std::string> env;
  // The client starts with descriptor 7 open and inheritable, which
  // nothing it starts may receive.
  bool strayDescriptor = false;
};

// Runs ozmira with HOME set to home and waits for it to end.
ClientRun runClient(const std::string& home, const ClientOptions& options);

// The test runtime in its daemon form, started by the test itself: the
// runtime a client finds already running.
class DaemonFormRuntime {
 public:
  // Writes config (the daemon configuration file) into dir and starts the
  // program with env laid over ours; waits for its ready line.
  static base::Result<std::unique_ptr<DaemonFormRuntime>> start(const std::string& dir, json config,
                                                                std::vector<std::string> env);
  ~DaemonFormRuntime();

  // The management API's base URL, when it serves one.
  const std::string& apiBase() const { return apiBase_; }

 private:
  DaemonFormRuntime() = default;
  // Held in place: moving a Process needs its private state's definition.
  std::unique_ptr<base::Result<base::Process>> process_;
  std::string apiBase_;
};

// Every JSON line of a file (none when it does not exist).
std::vector<json> readJsonLines(const std::string& path);

// A loopback port nothing listens on (free when asked).
int freePort();

// Whether pid names a process that runs (not one that ended unreaped).
bool processRunning(pid_t pid);

// The running processes whose environment holds entry ("NAME=value"):
// what a test started, found again after its parent left it to init.
std::vector<pid_t> processesWithEnvironment(const std::string& entry);

// CPU time a process has used, in clock ticks (user and system).
long cpuTicks(pid_t pid);

// The clock ticks an idle client may use in 3 s. A blinking cursor costs a
// redraw twice a second: about 50 ms of the 3 s in a sanitizer build, twice
// that on a loaded machine. A busy loop takes all 3 s.
long idleCpuLimit();

// Waits until the process's CPU use over half a second is within an idle
// client's share of idleCpuLimit(): its start-up work is done. False when
// it is still busy after 60 s.
bool waitUntilIdle(pid_t pid);

// Ends a daemon the client launched, by pid, and waits until it is gone.
void stopDaemon(pid_t pid);

}  // namespace ozmira::e2e
