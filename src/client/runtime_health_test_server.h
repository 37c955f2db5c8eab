#pragma once

// A loopback management API for health-probe tests: an httplib server on
// 127.0.0.1 on its own thread, answering "/api/health" with a chosen status
// and recording what each request carried.

#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/local_http_server_for_tests.h"

namespace ozmira::client::healthtest {

using SeenRequest = base::SeenHttpRequest;

class HealthServer {
 public:
  HealthServer() {
    server_.server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard guard(mu_);
      seen_.push_back({request.path, request.headers});
      response.status = status_;
      if (status_ != 204) response.set_content(body_, "text/plain");
    });
    server_.start();
  }
  HealthServer(const HealthServer&) = delete;
  HealthServer& operator=(const HealthServer&) = delete;

  int port() const { return server_.port(); }
  std::string base() const { return server_.url(); }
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
  mutable std::mutex mu_;
  std::vector<SeenRequest> seen_;
  int status_ = 200;
  std::string body_ = "{\"ok\":true}";
  base::LocalHttpServerForTests server_;  // last: it stops before the rest goes
};

}  // namespace ozmira::client::healthtest
