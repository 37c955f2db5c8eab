/*
 * Answers a small HTTP API with statuses fixed in its settings. A single pre-routing handler does
 * all the work for a request: it checks the token headers, picks the status, logs the request, may
 * call openPlugin_ and fills in the response. start binds in the caller's thread and then serves
 * on thread_; stop, which the destructor also calls, ends that thread.
 */
#include "runtime/management_api.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace ozmira::testruntime {

namespace {

using nlohmann::json;

bool isSuccess(int status) { return status >= 200 && status <= 299; }

bool authorized(const httplib::Request& request, const std::string& token) {
  // An empty token turns the check off. Otherwise both headers must match exactly: for token "t1"
  // they are "Bearer t1" and "t1".
  if (token.empty()) return true;
  return request.get_header_value("Authorization") == "Bearer " + token &&
         request.get_header_value("X-Ozmira-Token") == token;
}

void appendLine(const std::string& path, const std::string& line) {
  // Opened anew for each line. When the open fails the line is dropped and the request is still
  // answered.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string_view rest = line;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    // An interrupted write is tried again, and after a short write the loop goes on with the bytes
    // that are left.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    rest.remove_prefix(static_cast<size_t>(n));
  }
  ::close(fd);
}

}  // namespace

ManagementApi::ManagementApi(ManagementSettings settings, std::function<void()> openPlugin)
    : settings_(std::move(settings)), openPlugin_(std::move(openPlugin)), server_(std::make_unique<httplib::Server>()) {
  // One handler for every request, so each is logged before it is answered.
  server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    bool allowed = authorized(request, settings_.token);
    bool isPlugin = request.method == "POST" && (request.path == "/api/plugins/ozmira-code/enable" ||
                                                 request.path == "/api/plugins/ozmira-code/reload");
    // Stays 404 for an allowed request that matches nothing below, such as a GET on the enable
    // path.
    int status = 404;
    if (!allowed) {
      status = 401;
    } else if (request.method == "GET" && request.path == "/api/health") {
      status = settings_.healthStatus;
    } else if (isPlugin) {
      // isPlugin lets just two paths through, so one that does not end in "/enable" is the reload.
      status = request.path.ends_with("/enable") ? settings_.enableStatus : settings_.reloadStatus;
    }
    logRequest(json{{"method", request.method},
                    {"path", request.path},
                    {"host", request.get_header_value("Host")},
                    {"authorization", request.has_header("Authorization")},
                    {"x_ozmira_token", request.has_header("X-Ozmira-Token")},
                    {"authorized", allowed},
                    {"status", status},
                    {"body_bytes", request.body.size()}}
                   .dump());
    // Runs before the response is filled in, so openPlugin_ has returned by the time the client
    // gets its answer. With reloadStatus 500, a reload is logged and answered but does not call
    // it.
    if (isPlugin && allowed && isSuccess(status)) openPlugin_();
    response.status = status;
    response.set_content(json{{"ok", isSuccess(status)}}.dump(), "application/json");
    // Handled ends the request here; httplib looks for no route after it.
    return httplib::Server::HandlerResponse::Handled;
  });
}

ManagementApi::~ManagementApi() { stop(); }

Expected<int> ManagementApi::start(const std::string& host, int port) {
  int bound = port;
  // The two bind calls report differently, one with a port and the other with a bool, so both are
  // brought down to bound, where -1 means failure.
  if (port == 0) {
    bound = server_->bind_to_any_port(host);
  } else if (!server_->bind_to_port(host, port)) {
    bound = -1;
  }
  if (bound <= 0) return std::unexpected("management API: cannot listen on " + host + ":" + std::to_string(port));
  // The port is bound before the thread starts, so a bind failure can still be returned to the
  // caller.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop() before the server runs would be lost and leave it serving.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void ManagementApi::stop() {
  // Not joinable when start never got as far as the thread or an earlier stop has joined it, so a
  // repeated call does nothing.
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

void ManagementApi::logRequest(const std::string& line) {
  if (settings_.logPath.empty()) return;
  // One line may take several writes; the lock keeps lines of concurrent requests from mixing.
  std::lock_guard guard(logMu_);
  appendLine(settings_.logPath, line + "\n");
}

}  // namespace ozmira::testruntime
