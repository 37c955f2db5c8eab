#pragma once

// A loopback management API for health-probe tests: an httplib server on
// 127.0.0.1 on its own thread, answering "/api/health" with a chosen status
// and recording what each request carried.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

namespace ozmira::client::healthtest {

struct SeenRequest {
  std::string path;
  httplib::Headers headers;

  std::string header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? "" : found->second;
  }
  bool has(const std::string& name) const { return headers.count(name) > 0; }
};

class HealthServer {
 public:
  HealthServer() {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard guard(mu_);
      seen_.push_back({request.path, request.headers});
      response.status = status_;
      if (status_ != 204) response.set_content(body_, "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    EXPECT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() does nothing to a server that is not yet running.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~HealthServer() {
    server_.stop();
    thread_.join();
  }
  HealthServer(const HealthServer&) = delete;
  HealthServer& operator=(const HealthServer&) = delete;

  int port() const { return port_; }
  std::string base() const { return fmt::format("http://127.0.0.1:{}", port_); }
  std::vector<SeenRequest> seen() const {
    std::lock_guard guard(mu_);
    return seen_;
  }

  // What the requests from now on are answered with.
  void answerWith(int status, std::string body = "{\"ok\":true}") {
    std::lock_guard guard(mu_);
    status_ = status;
    body_ = std::move(body);
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mu_;
  std::vector<SeenRequest> seen_;
  int status_ = 200;
  std::string body_ = "{\"ok\":true}";
};

}  // namespace ozmira::client::healthtest
