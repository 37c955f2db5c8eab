/*
 * Opens listening sockets, accepts connections, writes whole buffers and splits incoming bytes
 * into lines. Failures to open come back as text; the later calls report by -1, false or nullopt.
 * A returned descriptor is the caller's to close, while one that fails during setup is closed
 * here. Accepting, sending and receiving each start again when a signal interrupts them.
 */
#include "runtime/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fmt/format.h>

namespace ozmira::testruntime {

namespace {

std::string systemError(std::string_view what) { return fmt::format("{}: {}", what, std::strerror(errno)); }

}  // namespace

Expected<int> listenUnix(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The comparison leaves room for the terminating zero, which the copy below includes. On Linux
  // sun_path has 108 bytes, so 107 characters is the longest path.
  if (path.size() >= sizeof(address.sun_path)) return std::unexpected("socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ::unlink(path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(systemError("socket"));
  // bind fails on a path that already exists, which is why the unlink comes before it.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 64) != 0) {
    // Taken before close, which may overwrite errno.
    auto error = systemError("listen " + path);
    ::close(fd);
    return std::unexpected(error);
  }
  return fd;
}

Expected<TcpListener> listenTcp(std::string_view hostPort) {
  auto colon = hostPort.rfind(':');
  if (colon == std::string_view::npos) return std::unexpected(fmt::format("bad address {:?}", hostPort));
  std::string host(hostPort.substr(0, colon));
  int port = 0;
  try {
    port = std::stoi(std::string(hostPort.substr(colon + 1)));
  } catch (const std::exception&) {
    return std::unexpected(fmt::format("bad port in {:?}", hostPort));
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  // Takes numeric IPv4 only and looks up no names, so "localhost:80" is a bad host.
  if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
    return std::unexpected(fmt::format("bad host in {:?}", hostPort));
  }
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(systemError("socket"));
  // Lets a restarted runtime bind its port while old connections still linger in TIME_WAIT.
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  socklen_t length = sizeof(address);
  // getsockname overwrites address with the bound one, which is how port 0 turns into the real
  // port.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    auto error = systemError(fmt::format("listen {}", hostPort));
    ::close(fd);
    return std::unexpected(error);
  }
  return TcpListener{fd, ntohs(address.sin_port)};
}

int acceptConnection(int listenFd) {
  while (true) {
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return fd;
    // ECONNABORTED and friends concern one client; the listener goes on.
    if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
    return -1;
  }
}

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes; the loop goes on with the rest.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::optional<std::string> LineReader::next() {
  while (true) {
    // Starts where the last search ended, so a long line arriving in pieces isn't searched again
    // from its start: after "ab" without a line feed, scanned_ is 2.
    auto newline = buffer_.find('\n', scanned_);
    if (newline != std::string::npos) {
      std::string line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      // What is left after the cut has not been searched yet.
      scanned_ = 0;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    scanned_ = buffer_.size();
    if (ended_) {
      if (buffer_.empty()) return std::nullopt;
      std::string line = std::move(buffer_);
      // A moved-from string has no certain content; clearing it makes the next call give nullopt.
      buffer_.clear();
      scanned_ = 0;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    char chunk[65536];
    ssize_t n = ::recv(fd_, chunk, sizeof(chunk), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Goes round once more, so that an unfinished last line still in the buffer is given before
      // the end.
      ended_ = true;
      continue;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace ozmira::testruntime
