#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

namespace ozmira::base {

// An httplib server on one address of this machine, run on its own thread
// from start() until it is destroyed. Handlers go on `server` before start.
// Test code only. A fixture declares it after everything its handlers use,
// so that it stops first.
class LocalHttpServerForTests {
 public:
  explicit LocalHttpServerForTests(std::string host = "127.0.0.1") : host_(std::move(host)) {}
  ~LocalHttpServerForTests() {
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  LocalHttpServerForTests(const LocalHttpServerForTests&) = delete;
  LocalHttpServerForTests& operator=(const LocalHttpServerForTests&) = delete;

  void start() {
    port_ = server.bind_to_any_port(host_);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server.listen_after_bind(); });
    // stop() does nothing to a server that is not yet running.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int port() const { return port_; }
  std::string url(std::string_view path = "") const { return fmt::format("http://{}:{}{}", host_, port_, path); }

  httplib::Server server;

 private:
  std::string host_;
  int port_ = 0;
  std::thread thread_;
};

// A request as a test server's handler recorded it.
struct SeenHttpRequest {
  std::string path;
  httplib::Headers headers;

  std::string header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? "" : found->second;
  }
  bool has(const std::string& name) const { return headers.count(name) > 0; }
};

}  // namespace ozmira::base
