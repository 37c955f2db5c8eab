/*
 * Brings up the scenario server, its plugin socket and the optional management API, then waits for
 * a stop signal and takes them down again. The plugin socket can be asked for at start and by the
 * API's callback; PluginSocket lets the first request through and ignores later ones. The main
 * thread sits in sigwait, and ExitWatcher turns the end of a watched process into the same
 * SIGTERM, so both ways of stopping share one shutdown path. Signals must be blocked before the
 * first thread starts.
 */
#include "runtime/daemon_main.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "runtime/daemon_env.h"
#include "runtime/management_api.h"
#include "runtime/server.h"
#include "runtime/stop_signals.h"

namespace ozmira::testruntime {

namespace {

using nlohmann::json;

void printLine(const json& line) {
  fmt::print("{}\n", line.dump());
  // Output to a pipe is buffered in blocks, so without the flush a reader waiting for this line
  // would not get it yet.
  std::fflush(stdout);
}

int failWith(const std::string& message) {
  fmt::print(stderr, "ozmira-test-runtime: {}\n", message);
  return 1;
}

// The plugin socket (with the control socket), opened once: at start, or
// when the management API enables the plugin, after the configured delay.
class PluginSocket {
 public:
  // Keeps references to the server and the options, so both must outlive this object.
  PluginSocket(Server& server, const Options& options, std::chrono::milliseconds delay)
      : server_(server), options_(options), delay_(delay) {}
  ~PluginSocket() { close(); }

  void open() {
    std::unique_lock lock(mu_);
    // An enable followed by a reload opens the socket once, and an open that arrives after close
    // does nothing.
    if (requested_ || closed_) return;
    requested_ = true;
    // Without a delay the caller's own thread listens, so at start the "opened" line comes before
    // the "ready" line.
    if (delay_.count() == 0) {
      listen();
      return;
    }
    // Waits on its own thread so that open returns at once. The thread gets mu_ when open lets go
    // of it.
    delayed_ = std::thread([this] {
      std::unique_lock lock(mu_);
      // Gives true when close came first, and the open is dropped. False means the delay has
      // passed.
      if (changed_.wait_for(lock, delay_, [this] { return closed_; })) return;
      listen();
    });
  }

  // Drops an open still waiting for its delay.
  void close() {
    {
      std::lock_guard guard(mu_);
      closed_ = true;
    }
    changed_.notify_all();
    // Joined after mu_ is released, because the thread needs the lock to wake up. If it is already
    // listening, this waits for it to finish. A second close finds nothing to join.
    if (delayed_.joinable()) delayed_.join();
  }

 private:
  // Called with mu_ held.
  void listen() {
    json opened = json::object();
    if (!options_.socketPath.empty()) {
      // A failure ends this open before start and before the "opened" line. There is no caller to
      // hand the exit status to, so it is dropped.
      if (auto r = server_.listenUnix(options_.socketPath); !r) return (void)failWith(r.error());
      opened["socket"] = options_.socketPath;
    }
    if (!options_.tcpAddress.empty()) {
      auto address = server_.listenTcp(options_.tcpAddress);
      if (!address) return (void)failWith(address.error());
      // Reports the address listenTcp gave back, since the configured one may ask for port 0.
      opened["tcp"] = *address;
    }
    if (!options_.controlPath.empty()) {
      if (auto r = server_.listenControl(options_.controlPath); !r) return (void)failWith(r.error());
      opened["control"] = options_.controlPath;
    }
    // Started before the line is printed, so whoever reads "opened" can connect right away.
    server_.start();
    printLine({{"opened", opened}});
  }

  Server& server_;
  const Options& options_;
  std::chrono::milliseconds delay_;
  std::mutex mu_;
  std::condition_variable changed_;
  bool requested_ = false;
  bool closed_ = false;
  std::thread delayed_;
};

// Raises SIGTERM in this process once the watched process is gone, so a
// test that dies leaves no daemon behind even after the client that
// launched it has ended.
class ExitWatcher {
 public:
  explicit ExitWatcher(pid_t watched) {
    if (watched <= 0) return;
    thread_ = std::thread([this, watched] {
      std::unique_lock lock(mu_);
      while (!stopped_) {
        // Signal 0 sends nothing and just checks that the process exists. Other errors, such as a
        // missing permission, mean it is still there.
        if (::kill(watched, 0) != 0 && errno == ESRCH) {
          ::kill(::getpid(), SIGTERM);
          return;
        }
        // Releases the lock while waiting, so the destructor can set stopped_ and end the wait
        // early.
        stop_.wait_for(lock, std::chrono::milliseconds(100));
      }
    });
  }
  ~ExitWatcher() {
    {
      std::lock_guard guard(mu_);
      stopped_ = true;
    }
    stop_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mu_;
  std::condition_variable stop_;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace

int runDaemon(int argc, char** argv) {
  // First, before anything of ours opens a descriptor.
  printLine({{"launch", launchReport(argc, argv)}});

  auto settings = readDaemonSettings(argc, argv, [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  });
  if (!settings) return failWith(settings.error());

  // Threads inherit the signal mask, so this comes before any is started. A stop signal then stays
  // pending for sigwait below instead of ending the process.
  const sigset_t stopSignals = blockStopSignals();

  auto scenario = Scenario::load(settings->options.scenarioPath, settings->options.variables);
  if (!scenario) return failWith(scenario.error());
  std::unique_ptr<RequestLog> log;
  if (!settings->options.logPath.empty()) {
    auto opened = RequestLog::open(settings->options.logPath);
    if (!opened) return failWith(opened.error());
    log = std::move(*opened);
  }

  Server server(std::move(*scenario), std::move(log));
  // Declared after the server and before the API. Destruction runs in reverse, so the API, whose
  // callback uses plugin, goes first and the server last.
  PluginSocket plugin(server, settings->options, settings->socketDelay);
  json ready = json::object();
  std::unique_ptr<ManagementApi> api;
  if (settings->serveApi) {
    api = std::make_unique<ManagementApi>(settings->management, [&plugin] { plugin.open(); });
    auto port = api->start(settings->apiHost, settings->apiPort);
    if (!port) return failWith(port.error());
    ready["api"] = settings->apiHost + ":" + std::to_string(*port);
  }
  if (settings->pluginEnabled) plugin.open();
  printLine({{"ready", ready}});

  int signal = 0;
  {
    // Lives in this block alone, so its thread has ended before the shutdown below begins.
    ExitWatcher watcher(settings->exitWithPid);
    sigwait(&stopSignals, &signal);
  }
  // The order matters: with the API stopped no request asks for an open, and plugin.close drops or
  // waits out a delayed one, so nothing calls listen on the server after it has stopped.
  if (api) api->stop();
  plugin.close();
  server.stop();
  // Closing a Unix socket leaves its file behind, so the files are removed by name.
  if (!settings->options.socketPath.empty()) ::unlink(settings->options.socketPath.c_str());
  if (!settings->options.controlPath.empty()) ::unlink(settings->options.controlPath.c_str());
  return 0;
}

}  // namespace ozmira::testruntime
