/*
 * Splits a socket setting into its kind and address text, then turns that text into something
 * connect can take. Parsing looks only at the prefix, so a bad path or port shows up in the later
 * conversion.
 */
#include "client/socket_address.h"

#include <cstring>

namespace ozmira::client {

SocketEndpoint parseSocketEndpoint(std::string_view socket) {
  constexpr std::string_view kTcp = "tcp://";
  if (socket.starts_with(kTcp)) return {true, std::string(socket.substr(kTcp.size()))};
  return {false, std::string(socket)};
}

std::optional<sockaddr_un> unixAddress(std::string_view path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that exactly fills sun_path is refused too: the zeroed byte left after the copy ends
  // the string.
  if (path.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

base::Result<AddressList> resolveHostPort(const std::string& hostPort) {
  const auto colon = hostPort.rfind(':');
  if (colon == std::string::npos) return base::fail("missing port in address");
  std::string host = hostPort.substr(0, colon);
  const std::string port = hostPort.substr(colon + 1);
  // "[::1]:80" was cut at its last colon; the resolver takes the bare "::1".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found); rc != 0) {
    return base::fail(::gai_strerror(rc));
  }
  return AddressList(found);
}

}  // namespace ozmira::client
