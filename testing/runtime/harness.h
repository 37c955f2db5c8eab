#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

#include <nlohmann/json.hpp>

// Starts the test runtime program for one test and talks to its control
// socket and request log. The program is stopped, by pid, and its folder
// removed when the TestRuntime is destroyed.
namespace ozmira::testruntime {

class TestRuntime {
 public:
  // Writes the scenario into a fresh temporary folder, starts the program
  // with its plugin socket, a TCP listener on 127.0.0.1, the control socket
  // and the request log there, and waits until it listens.
  static std::expected<std::unique_ptr<TestRuntime>, std::string> start(const nlohmann::json& scenario);
  ~TestRuntime();
  TestRuntime(const TestRuntime&) = delete;
  TestRuntime& operator=(const TestRuntime&) = delete;

  // The plugin socket's path, and the same protocol as "tcp://127.0.0.1:port".
  const std::string& socketPath() const { return socketPath_; }
  const std::string& tcpEndpoint() const { return tcpEndpoint_; }
  pid_t pid() const { return pid_; }

  // Sends one control command and gives the runtime's answer.
  std::expected<nlohmann::json, std::string> control(const nlohmann::json& command);
  // The shorthands below fail unless the runtime answered "ok".
  std::expected<void, std::string> pushEvent(const std::string& event, const nlohmann::json& data, uint64_t count = 1);
  // A raw line; its bytes need not be UTF-8.
  std::expected<void, std::string> sendLine(const std::string& bytes);
  // Bytes without a line feed: a line the runtime stopped writing halfway.
  std::expected<void, std::string> sendPartialLine(const std::string& bytes);
  std::expected<void, std::string> sendOversizedLine();
  std::expected<void, std::string> closeConnections();

  // Every entry of the request log so far, in order.
  std::vector<nlohmann::json> requests() const;

 private:
  TestRuntime() = default;
  std::expected<void, std::string> expectOk(const nlohmann::json& command);

  std::string folder_;
  std::string socketPath_;
  std::string controlPath_;
  std::string logPath_;
  std::string tcpEndpoint_;
  pid_t pid_ = -1;
  std::mutex controlMu_;  // one command at a time on the control connection
  int controlFd_ = -1;
  std::string controlBuffer_;
};

}  // namespace ozmira::testruntime
