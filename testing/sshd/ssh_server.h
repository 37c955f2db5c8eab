#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/error.h"
#include "base/process.h"

// A real sshd for one test: listening on 127.0.0.1 on a free port, with a
// host key and a client key made for it by ssh-keygen in a fresh temporary
// folder, letting in only the current user with that client key. Tests run
// ssh through sshProgram(), a wrapper for "ssh -F <config>" whose config
// names the key and the host key, since ssh takes neither from $HOME.
//
// As root, sshd runs as root with its privilege separation; as any other
// user it runs unprivileged and can only log that user in. The server is
// stopped, by pid, and its folder removed when the SshServer is destroyed.
// Connections still open then end when their clients do.
namespace ozmira::testsshd {

class SshServer {
 public:
  static base::Result<std::unique_ptr<SshServer>> start();
  ~SshServer();
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  int64_t port() const { return port_; }
  // The user the client key logs in as: whoever runs the test.
  const std::string& user() const { return user_; }
  // The wrapper script to run in place of ssh.
  const std::string& sshProgram() const { return sshProgram_; }
  pid_t pid() const { return server_ ? (*server_)->pid() : -1; }
  // sshd's own log, for a failing test to show.
  std::string log() const;

 private:
  SshServer() = default;
  base::Result<> writeFiles();
  base::Result<> launch();

  std::string folder_;
  std::string user_;
  std::string sshProgram_;
  int64_t port_ = 0;
  // The spawn's result, held in place: a Process is not moved out of it.
  std::unique_ptr<base::Result<base::Process>> server_;
};

}  // namespace ozmira::testsshd
