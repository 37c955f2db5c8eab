#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

// Small POSIX socket helpers for the test runtime.
namespace ozmira::testruntime {

template <typename T = void>
using Expected = std::expected<T, std::string>;

// A listening Unix-domain socket at path; a stale file there is removed first.
Expected<int> listenUnix(const std::string& path);

// A listening TCP socket on host:port (port 0 picks a free one). Gives the
// descriptor and the port actually bound.
struct TcpListener {
  int fd = -1;
  int port = 0;
};
Expected<TcpListener> listenTcp(std::string_view hostPort);

// Accepts one connection, close-on-exec; -1 once the listener was shut down.
int acceptConnection(int listenFd);

// Writes all of bytes; false when the peer is gone. Never raises SIGPIPE.
bool sendAll(int fd, std::string_view bytes);

// Reads a stream line by line; a carriage return before the line feed is
// dropped and a last line without a line feed is still given.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  // The next line, or nullopt at the end of the stream or on a read error.
  std::optional<std::string> next();

 private:
  int fd_;
  std::string buffer_;
  size_t scanned_ = 0;
  bool ended_ = false;
};

}  // namespace ozmira::testruntime
