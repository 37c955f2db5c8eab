/*
 * Appends one JSON line per received line to a file that stays open as long as the RequestLog
 * lives. append builds the entry first and takes the mutex only for the writes, which keeps
 * entries from several connections whole.
 */
#include "runtime/request_log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ozmira::testruntime {

Expected<std::unique_ptr<RequestLog>> RequestLog::open(const std::string& path) {
  // O_APPEND adds to an existing log and does not empty it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected("open log " + path + ": " + std::strerror(errno));
  // The constructor is private, so make_unique cannot be used here.
  return std::unique_ptr<RequestLog>(new RequestLog(fd));
}

RequestLog::~RequestLog() { ::close(fd_); }

void RequestLog::append(uint64_t connection, std::string_view line, const nlohmann::json& request) {
  nlohmann::json entry{{"connection", connection}, {"line", std::string(line)}};
  // Valid JSON is not enough: {"id": 1} has no "method" and is logged with "error".
  bool isRequest = request.is_object() && request.contains("method");
  if (isRequest) {
    for (const char* key : {"id", "method", "params"}) {
      if (auto it = request.find(key); it != request.end()) entry[key] = *it;
    }
  } else {
    entry["error"] = "not a request object";
  }
  // Bytes that are not UTF-8 are replaced, so every entry stays valid JSON.
  std::string text = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard guard(mutex_);
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace ozmira::testruntime
