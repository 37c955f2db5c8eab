#pragma once

// Peers for the connection tests: a management API on loopback that records
// what it is asked and answers with chosen statuses, and bare listeners that
// stand for the plugin socket.

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

#include "base/local_http_server_for_tests.h"

namespace ozmira::client::testing {

struct SeenRequest {
  std::string method;
  std::string path;
  std::optional<std::string> authorization;
  std::optional<std::string> token;  // X-Ozmira-Token
  size_t bodyBytes = 0;
};

class FakeManagementApi {
 public:
  FakeManagementApi() {
    server_.server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      SeenRequest seen{request.method, request.path, header(request, "Authorization"),
                       header(request, "X-Ozmira-Token"), request.body.size()};
      std::function<void()> action;
      int status = 200;
      {
        std::lock_guard guard(mu_);
        seen_.push_back(seen);
        if (auto it = statuses_.find(request.path); it != statuses_.end()) status = it->second;
        if (auto it = actions_.find(request.path); it != actions_.end()) action = it->second;
      }
      if (action) action();
      response.status = status;
      response.set_content("{\"ignored\": true}", "application/json");
      return httplib::Server::HandlerResponse::Handled;
    });
    server_.start();
  }

  std::string base() const { return server_.url(); }

  // The status for a path (default 200) and what runs before it is answered.
  void answer(const std::string& path, int status) {
    std::lock_guard guard(mu_);
    statuses_[path] = status;
  }
  void onRequest(const std::string& path, std::function<void()> action) {
    std::lock_guard guard(mu_);
    actions_[path] = std::move(action);
  }

  std::vector<SeenRequest> seen() const {
    std::lock_guard guard(mu_);
    return seen_;
  }
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& request : seen()) out.push_back(request.method + " " + request.path);
    return out;
  }

 private:
  static std::optional<std::string> header(const httplib::Request& request, const char* name) {
    if (!request.has_header(name)) return std::nullopt;
    return request.get_header_value(name);
  }

  mutable std::mutex mu_;
  std::vector<SeenRequest> seen_;
  std::map<std::string, int> statuses_;
  std::map<std::string, std::function<void()>> actions_;
  base::LocalHttpServerForTests server_;  // last: it stops before the rest goes
};

// A listening Unix socket at a path, removed again when destroyed; dials
// succeed through the backlog without anyone accepting.
class UnixListener {
 public:
  explicit UnixListener(std::string path) : path_(std::move(path)) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(fd_, 64) == 0;
  }
  ~UnixListener() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool ok_ = false;
};

// A loopback TCP port: listening (a stand-in plugin socket or API), or only
// bound, so that connecting to it is refused for as long as it lives.
class TcpPort {
 public:
  explicit TcpPort(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    if (listening) ::listen(fd_, 64);
  }
  ~TcpPort() { ::close(fd_); }
  int port() const { return port_; }
  std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace ozmira::client::testing
