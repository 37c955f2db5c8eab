#pragma once

// Test-only helpers of the install record, update check and apply tests: a
// private temporary folder, scoped environment variables, and a loopback
// update registry served by httplib on a thread of its own.

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/local_http_server_for_tests.h"
#include "base/scoped_env_for_tests.h"
#include "base/temp_dir_for_tests.h"

namespace ozmira::client::updatetest {

using ScopedEnv = base::ScopedEnvForTests;

using TempDir = base::TempDirForTests;

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// What the registry answers for one path.
struct Answer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  // Held until the server is destroyed: a registry that never answers.
  bool hold = false;
  // Answered this much later: a slow registry.
  std::chrono::milliseconds delay{0};
};

using SeenRequest = base::SeenHttpRequest;

// A loopback update registry. Paths without an answer get 404 "not found".
class LoopbackRegistry {
 public:
  LoopbackRegistry() {
    server_.server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      Answer answer;
      {
        std::unique_lock lock(mu_);
        seen_.push_back({request.path, request.headers});
        auto found = answers_.find(request.path);
        answer = found == answers_.end() ? Answer{404, "not found", "text/plain"} : found->second;
        if (answer.hold) released_.wait(lock, [this] { return releasing_; });
        if (answer.delay.count() > 0) released_.wait_for(lock, answer.delay, [this] { return releasing_; });
      }
      response.status = answer.status;
      response.set_content(answer.body, answer.contentType);
    });
    server_.start();
  }
  // Held requests are let go before the server stops.
  ~LoopbackRegistry() {
    {
      std::lock_guard guard(mu_);
      releasing_ = true;
    }
    released_.notify_all();
  }
  LoopbackRegistry(const LoopbackRegistry&) = delete;
  LoopbackRegistry& operator=(const LoopbackRegistry&) = delete;

  std::string base() const { return server_.url(); }

  void answer(const std::string& path, Answer answer) {
    std::lock_guard guard(mu_);
    answers_[path] = std::move(answer);
  }
  std::vector<SeenRequest> seen() const {
    std::lock_guard guard(mu_);
    return seen_;
  }

 private:
  mutable std::mutex mu_;
  std::condition_variable released_;
  bool releasing_ = false;
  std::map<std::string, Answer> answers_;
  std::vector<SeenRequest> seen_;
  base::LocalHttpServerForTests server_;  // last: it stops before the rest goes
};

// A catalogue as the registry writes it, built from raw JSON text.
inline std::string catalogueJson(std::string_view channel, std::string_view runtimeVersion,
                                 std::string_view installScriptURL = "") {
  return fmt::format(R"({{
  "channel": "{}",
  "generated_at": "2024-05-01T10:00:00Z",
  "install_script_url": "{}",
  "components": {{
    "runtime": {{"name": "ozmirad", "version": "{}",
                 "assets": {{"linux-amd64": {{"url": "https://files.test/ozmirad-amd64", "sha256": "aa11", "size": 1024}}}}}},
    "tui": {{"name": "ozmira", "version": "0.9.0",
             "assets": {{"any-any": {{"url": "https://files.test/ozmira.tar", "sha256": "bb22", "size": 2048}}}}}},
    "plugin": {{"name": "ozmira-code", "version": "2.0.0", "assets": {{}}, "manifest_url": "https://files.test/m.json"}}
  }}
}})",
                     channel, installScriptURL, runtimeVersion);
}

// The lines an apply report through the installer begins with.
inline std::string applyReportHead(std::string_view registry, std::string_view channel) {
  return fmt::format("Ozmira Rude update apply\n  registry: {}\n  channel:  {}\n  method:   install.sh --noninteractive\n",
                     registry, channel);
}

}  // namespace ozmira::client::updatetest
