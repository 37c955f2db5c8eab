/*
 * Checks port picking and probing against real loopback listeners. The tests share no state, and
 * listenOn gives an empty descriptor on failure, which callers test as false.
 */
#include "client/tunnel_ports.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "base/files.h"

namespace ozmira::client {
namespace {

// A listener on 127.0.0.1:port, or on a free port for 0.
base::UniqueFd listenOn(int64_t port, int64_t* bound = nullptr) {
  base::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t size = sizeof address;
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd.get(), 4) != 0) {
    return base::UniqueFd();
  }
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &size);
  if (bound) *bound = ntohs(address.sin_port);
  return fd;
}

TEST(TunnelPorts, PickedPortIsFreeToListenOn) {
  auto port = pickFreeLocalPort();
  ASSERT_TRUE(port) << port.error().message();
  EXPECT_GT(*port, 0);
  EXPECT_LE(*port, 65535);
  // Binding the same number again shows that the picker has closed its own listener.
  EXPECT_TRUE(listenOn(*port));
}

TEST(TunnelPorts, PortOpenOnlyWhileSomethingListens) {
  int64_t port = 0;
  {
    // The inner scope closes the listener, so the second probe meets the same port with nobody
    // listening.
    base::UniqueFd listener = listenOn(0, &port);
    ASSERT_TRUE(listener);
    EXPECT_TRUE(portOpen("127.0.0.1", port));
  }
  EXPECT_FALSE(portOpen("127.0.0.1", port));
}

TEST(TunnelPorts, ImpossibleTargetsAreClosed) {
  EXPECT_FALSE(portOpen("127.0.0.1", 0));
  // One past the highest port: cut to 16 bits it would become 0, so it has to be refused as a
  // number.
  EXPECT_FALSE(portOpen("127.0.0.1", 65536));
  EXPECT_FALSE(portOpen("127.0.0.1", -5));
  // The port is valid here, so the failure has to come from resolving the host.
  EXPECT_FALSE(portOpen("not a host name", 22));
}

}  // namespace
}  // namespace ozmira::client
