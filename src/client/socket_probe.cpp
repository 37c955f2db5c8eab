#include "client/socket_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/context.h"
#include "base/files.h"

namespace ozmira::client {

namespace {

using base::Clock;

// Connects fd to address without blocking past until.
bool connectBefore(int fd, const sockaddr* address, socklen_t length, Clock::time_point until) {
  if (::connect(fd, address, length) == 0) return true;
  if (errno != EINPROGRESS && errno != EINTR) return false;
  while (true) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLOUT, 0};
    int n = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    int error = 0;
    socklen_t size = sizeof(error);
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
}

bool unixAccepts(const std::string& path, Clock::time_point until) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  base::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  return fd && connectBefore(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address), until);
}

bool tcpAccepts(const std::string& hostPort, Clock::time_point until) {
  auto colon = hostPort.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = hostPort.substr(0, colon);
  std::string port = hostPort.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found) != 0) return false;
  bool accepted = false;
  for (addrinfo* candidate = found; candidate != nullptr && !accepted; candidate = candidate->ai_next) {
    base::UniqueFd fd(
        ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, candidate->ai_protocol));
    accepted = fd && connectBefore(fd.get(), candidate->ai_addr, candidate->ai_addrlen, until);
  }
  ::freeaddrinfo(found);
  return accepted;
}

}  // namespace

bool socketAccepts(std::string_view socket, std::chrono::milliseconds limit) {
  constexpr std::string_view kTcp = "tcp://";
  auto until = Clock::now() + limit;
  if (socket.starts_with(kTcp)) return tcpAccepts(std::string(socket.substr(kTcp.size())), until);
  return unixAccepts(std::string(socket), until);
}

}  // namespace ozmira::client
