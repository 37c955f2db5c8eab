#pragma once

// Reading a socket setting ("tcp://host:port" or a Unix socket path) into
// the addresses a connect call takes; shared by dialling and probing.

#include <netdb.h>
#include <sys/un.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace ozmira::client {

struct SocketEndpoint {
  bool tcp = false;
  std::string address;  // host:port for TCP, else the socket's path
};

SocketEndpoint parseSocketEndpoint(std::string_view socket);

// The Unix-domain address of path; none when the path is too long for one.
std::optional<sockaddr_un> unixAddress(std::string_view path);

struct AddressListFree {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListFree>;

// The stream addresses of "host:port" (an IPv6 host may stand in brackets;
// an empty host is the local one). Fails with "missing port in address" or
// the resolver's own text.
base::Result<AddressList> resolveHostPort(const std::string& hostPort);

}  // namespace ozmira::client
