#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

// Loopback ports for SSH port forwards: picking a free one, and checking
// whether a forward's port answers yet.
namespace ozmira::client {

// A TCP port of 127.0.0.1 that was free a moment ago: listens on port 0,
// reads the port the system assigned and closes the listener.
base::Result<int64_t> pickFreeLocalPort();

// Whether a TCP connection to host and port succeeds within 200 ms; the
// connection is closed at once. Any failure gives false.
bool portOpen(const std::string& host, int64_t port);

}  // namespace ozmira::client
