#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/socket.h"

namespace httplib {
class Server;
}

namespace ozmira::testruntime {

// How the management API answers.
struct ManagementSettings {
  // When not empty, every request needs "Authorization: Bearer <token>" and
  // "X-Ozmira-Token: <token>"; others get 401.
  std::string token;
  int healthStatus = 200;  // GET /api/health
  int enableStatus = 200;  // POST /api/plugins/ozmira-code/enable
  int reloadStatus = 200;  // POST /api/plugins/ozmira-code/reload
  // JSON lines, one per request: method, path, which token headers came
  // (never their values), whether they were right, the status, the body's
  // size. Empty: no log.
  std::string logPath;
};

// The runtime's management HTTP API: the health probe and the Ozmira Rude
// plugin's enable and reload. A 2xx enable or reload calls openPlugin.
class ManagementApi {
 public:
  ManagementApi(ManagementSettings settings, std::function<void()> openPlugin);
  ~ManagementApi();
  ManagementApi(const ManagementApi&) = delete;
  ManagementApi& operator=(const ManagementApi&) = delete;

  // Listens on host:port (0 picks a free port) and serves on a thread of
  // its own. Gives the port bound.
  Expected<int> start(const std::string& host, int port);
  // Stops serving and joins the thread.
  void stop();

 private:
  void logRequest(const std::string& line);

  ManagementSettings settings_;
  std::function<void()> openPlugin_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::mutex logMu_;
};

}  // namespace ozmira::testruntime
