#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "runtime/socket.h"

namespace ozmira::testruntime {

// The JSON-lines log of every request line the runtime receives. Each entry
// is written whole before the request is answered, so a client that has its
// reply finds the request in the log.
class RequestLog {
 public:
  static Expected<std::unique_ptr<RequestLog>> open(const std::string& path);
  ~RequestLog();

  // One entry: {"connection": n, "line": the line as received, and either
  // "id", "method", "params" as parsed, or "error" for a line that is not a
  // request object}.
  void append(uint64_t connection, std::string_view line, const nlohmann::json& request);

 private:
  explicit RequestLog(int fd) : fd_(fd) {}
  std::mutex mutex_;
  int fd_;
};

}  // namespace ozmira::testruntime
