#pragma once

// A loopback management API for health-probe tests: an httplib server on
// 127.0.0.1 on its own thread, answering "/api/health" with a chosen status
// and recording what each request carried.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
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
      if (status_ == 204) return;
      // Streamed from the one copy, a slice at a time: a large body costs
      // nothing before the headers, and nothing once the client hangs up.
      response.set_content_provider(body_->size(), "text/plain",
                                    [body = body_](size_t offset, size_t length, httplib::DataSink& sink) {
                                      return sink.write(body->data() + offset, std::min<size_t>(length, 64 << 10));
                                    });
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
    body_ = std::make_shared<const std::string>(std::move(body));
  }

 private:
  mutable std::mutex mu_;
  std::vector<SeenRequest> seen_;
  int status_ = 200;
  std::shared_ptr<const std::string> body_ = std::make_shared<const std::string>("{\"ok\":true}");
  base::LocalHttpServerForTests server_;  // last: it stops before the rest goes
};

}  // namespace ozmira::client::healthtest
