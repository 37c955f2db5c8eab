#pragma once

// A state for tests: New over a transport on one end of a socket pair, the
// other end held by the test as the runtime's side.

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/transport.h"
#include "term/cmd.h"
#include "tui/init.h"

namespace ozmira::tui::testing_model {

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
  // Reads one line the client wrote (without its line feed).
  std::string readLine() {
    std::string line;
    char c = 0;
    while (::read(peer_, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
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

// The labels of a command, one per member of a batch; none for no command.
inline std::vector<std::string> labels(const term::Cmd& cmd) {
  if (!cmd) return {};
  if (!cmd.isBatch()) return {cmd.label()};
  std::vector<std::string> out;
  for (const auto& member : cmd.members()) out.push_back(member.label());
  return out;
}
using Labels = std::vector<std::string>;

// New with an empty hello, cwd "/work/project".
inline Model newModel(const std::shared_ptr<client::Transport>& transport, protocol::HelloResult hello = {}) {
  client::Config cfg;
  cfg.CWD = "/work/project";
  return New(transport, "/work/project", hello, cfg);
}

}  // namespace ozmira::tui::testing_model
