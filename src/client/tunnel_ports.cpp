/*
 * Finds and probes TCP ports with plain sockets. pickFreeLocalPort lets the system assign a
 * loopback port and gives back its number, not the socket, so the port is not reserved. portOpen
 * resolves a host and tries its addresses in turn through connectsWithin until one accepts or the
 * shared time limit is used up.
 */
#include "client/tunnel_ports.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "base/files.h"

namespace ozmira::client {

namespace {

// One budget for all addresses of a host, not for each: if the first uses 150 ms, the next has 50
// ms left.
constexpr auto kConnectLimit = std::chrono::milliseconds(200);

// A non-blocking connect that has finished, or failed, within the time left.
bool connectsWithin(const addrinfo& address, std::chrono::steady_clock::time_point until) {
  base::UniqueFd fd(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                             address.ai_protocol));
  if (!fd) return false;
  if (::connect(fd.get(), address.ai_addr, address.ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS) return false;
  while (true) {
    // Rounded up, so a remainder of 0.4 ms polls for 1 ms instead of counting as none. It is
    // worked out afresh in each round, so an interrupted poll does not extend the limit.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd.get(), POLLOUT, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    // A socket also becomes writable when its connect fails, so only SO_ERROR tells a connection
    // from a refusal.
    return ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
}

}  // namespace

base::Result<int64_t> pickFreeLocalPort() {
  base::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return base::fail(base::errnoError("listen tcp 127.0.0.1:0", errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), 1) != 0) {
    return base::fail(base::errnoError("listen tcp 127.0.0.1:0", errno));
  }
  // The address still holds port 0 after bind; getsockname overwrites it with the port that was
  // assigned.
  socklen_t size = sizeof address;
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return base::fail(base::errnoError("listen tcp 127.0.0.1:0", errno));
  }
  return static_cast<int64_t>(ntohs(address.sin_port));
}

bool portOpen(const std::string& host, int64_t port) {
  if (port <= 0 || port > 65535) return false;
  auto until = std::chrono::steady_clock::now() + kConnectLimit;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool open = false;
  for (addrinfo* address = found; address && !open; address = address->ai_next) {
    open = connectsWithin(*address, until);
  }
  ::freeaddrinfo(found);
  return open;
}

}  // namespace ozmira::client
