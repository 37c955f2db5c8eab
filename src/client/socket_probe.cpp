/*
 * Tests whether a socket setting takes a connection by making one and dropping it. The time limit
 * becomes one fixed end point, which the Unix path or each resolved TCP address in turn is then
 * tried against. Sockets are non-blocking, so the waiting happens in poll, and UniqueFd closes
 * them on every return.
 */
#include "client/socket_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/context.h"
#include "base/files.h"
#include "client/socket_address.h"

namespace ozmira::client {

namespace {

using base::Clock;

// Connects fd to address without blocking past until.
bool connectBefore(int fd, const sockaddr* address, socklen_t length, Clock::time_point until) {
  if (::connect(fd, address, length) == 0) return true;
  // An interrupted connect goes on in the background, so it is waited for like one in progress,
  // not called again.
  if (errno != EINPROGRESS && errno != EINTR) return false;
  while (true) {
    // Rounded up, so 0.4 ms left waits 1 ms instead of counting as expired.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLOUT, 0};
    int n = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // poll returning only means the attempt has ended; SO_ERROR says whether it succeeded.
    int error = 0;
    socklen_t size = sizeof(error);
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
}

bool unixAccepts(const std::string& path, Clock::time_point until) {
  auto address = unixAddress(path);
  if (!address) return false;
  base::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  return fd && connectBefore(fd.get(), reinterpret_cast<sockaddr*>(&*address), sizeof(*address), until);
}

bool tcpAccepts(const std::string& hostPort, Clock::time_point until) {
  auto found = resolveHostPort(hostPort);
  if (!found) return false;
  // Candidates share one end point: time spent on the first is gone for the next.
  for (addrinfo* candidate = found->get(); candidate != nullptr; candidate = candidate->ai_next) {
    base::UniqueFd fd(
        ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, candidate->ai_protocol));
    if (fd && connectBefore(fd.get(), candidate->ai_addr, candidate->ai_addrlen, until)) return true;
  }
  return false;
}

}  // namespace

bool socketAccepts(std::string_view socket, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  const SocketEndpoint endpoint = parseSocketEndpoint(socket);
  return endpoint.tcp ? tcpAccepts(endpoint.address, until) : unixAccepts(endpoint.address, until);
}

}  // namespace ozmira::client
