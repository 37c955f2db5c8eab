#pragma once

// A state for tests: New over a transport on one end of a socket pair, the
// other end held by the test as the runtime's side.

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "client/transport.h"
#include "tui/init.h"

namespace ozmira::tui::testing {

class PeerSocket {
 public:
  PeerSocket() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    transport_ = client::Transport::newTransport(fds[0]);
    peer_ = fds[1];
  }
  ~PeerSocket() {
    if (peer_ >= 0) ::close(peer_);
    (void)transport_->Close();
  }
  PeerSocket(const PeerSocket&) = delete;
  PeerSocket& operator=(const PeerSocket&) = delete;

  const std::shared_ptr<client::Transport>& transport() const { return transport_; }

  // Writes one line as the runtime would.
  void send(const std::string& line) {
    const std::string data = line + "\n";
    EXPECT_EQ(::write(peer_, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  }
  // The runtime hangs up.
  void hangUp() {
    ::close(peer_);
    peer_ = -1;
  }

 private:
  std::shared_ptr<client::Transport> transport_;
  int peer_ = -1;
};

// New with an empty hello, cwd "/work/project".
inline Model newModel(const std::shared_ptr<client::Transport>& transport, protocol::HelloResult hello = {}) {
  client::Config cfg;
  cfg.CWD = "/work/project";
  return New(transport, "/work/project", hello, cfg);
}

}  // namespace ozmira::tui::testing
