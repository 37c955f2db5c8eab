#pragma once

#include <chrono>
#include <string_view>

namespace ozmira::client {

// Whether something accepts a connection on the socket setting ("tcp://"
// host:port, else a Unix socket path) within limit. The connection is
// closed at once; nothing is sent.
bool socketAccepts(std::string_view socket, std::chrono::milliseconds limit);

}  // namespace ozmira::client
