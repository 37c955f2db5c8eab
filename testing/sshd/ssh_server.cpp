/*
 * Brings up a private sshd in a temporary folder and tears it down again. start makes the folder
 * and both key pairs once, then for each port tried writes the config files and launches sshd,
 * until one attempt is seen listening. The files tie the two sides together: the client's public
 * key becomes authorized_keys, and the host's public key goes into known_hosts under the chosen
 * port. The folder and the running process belong to the SshServer, so dropping it on a failed
 * start also cleans up.
 */
#include "sshd/ssh_server.h"

#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "base/context.h"
#include "base/files.h"

namespace ozmira::testsshd {

namespace {

using namespace std::chrono_literals;

// sshd executes itself again for connections and insists on being started by an absolute path.
constexpr const char* kSshd = "/usr/sbin/sshd";
constexpr const char* kSsh = "/usr/bin/ssh";
// Sanitizer builds and busy machines start slowly; this only bounds an sshd
// that never comes up.
constexpr auto kStartLimit = 30s;
// A port picked free can be taken before sshd binds it; then another is tried.
constexpr int kPortAttempts = 5;

// Binding to port 0 lets the kernel choose a free port, which getsockname then reads back. Only
// the number is returned, so nothing reserves the port for sshd.
base::Result<int64_t> freePort() {
  base::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The calls stop at the first failure, so errno belongs to the one that failed.
  if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return base::fail(base::errnoError("pick a free port", errno));
  }
  return static_cast<int64_t>(ntohs(address.sin_port));
}

// Tries a real connection on loopback, the address sshd_config listens on.
bool accepts(int64_t port) {
  base::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return fd && ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// Runs a tool to its end within kStartLimit and turns an unsuccessful exit into an error that
// carries its output.
base::Result<> runTool(std::vector<std::string> argv) {
  base::SpawnOptions options;
  options.argv = std::move(argv);
  auto ran = base::run(base::Context::background().withTimeout(kStartLimit), options, "");
  if (!ran) return base::fail(ran.error());
  if (!ran->status.success()) {
    // argv was moved from above, so the name is read from options.
    return base::fail(fmt::format("{}: {}: {}", options.argv[0], ran->status.text(), ran->output));
  }
  return {};
}

// Any failure of stat counts as absent, also a path that may not be searched.
bool exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

base::Result<std::unique_ptr<SshServer>> SshServer::start() {
  if (!exists(kSshd) || !exists(kSsh)) return base::fail("openssh-server and openssh-client are not installed");
  // The constructor is private, which rules out std::make_unique. From here on each early return
  // runs the destructor, which removes the folder once folder_ is set.
  std::unique_ptr<SshServer> server(new SshServer());
  // getpwuid returns storage that a later call may overwrite, so the name is copied right away.
  const passwd* entry = ::getpwuid(::geteuid());
  if (entry == nullptr) return base::fail("the current user has no name");
  server->user_ = entry->pw_name;

  // mkdtemp replaces the X's in place, so this must be a writable array. It creates the folder for
  // the owner alone.
  char pattern[] = "/tmp/ozmira-sshd-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return base::fail(base::errnoError("mkdtemp", errno));
  server->folder_ = pattern;
  // As root sshd separates privileges into this directory.
  if (::geteuid() == 0 && !exists("/run/sshd") && ::mkdir("/run/sshd", 0755) != 0 && errno != EEXIST) {
    return base::fail(base::errnoError("mkdir /run/sshd", errno));
  }
  // ssh-keygen writes the private key to this path and the public one beside it with ".pub", where
  // writeFiles reads it. The keys do not depend on the port, so they are made before the loop.
  if (auto keys = runTool({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "ozmira-test-host", "-f",
                           server->folder_ + "/host_key"});
      !keys) {
    return base::fail(keys.error());
  }
  if (auto keys = runTool({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "ozmira-test-client", "-f",
                           server->folder_ + "/client_key"});
      !keys) {
    return base::fail(keys.error());
  }

  base::Error last("sshd did not start");
  for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
    // Failing to pick a port or to write files ends the start at once; only a failed launch leads
    // to another attempt.
    auto port = freePort();
    if (!port) return base::fail(port.error());
    server->port_ = *port;
    // sshd_config and known_hosts both name the port, so they are written anew for each attempt.
    if (auto written = server->writeFiles(); !written) return base::fail(written.error());
    auto launched = server->launch();
    if (launched) return server;
    // Any launch error is retried, not just a taken port. If sshd hangs each time, five attempts
    // of 30 s take about 150 s.
    last = launched.error();
  }
  return base::fail(last);
}

// Needs folder_, user_, port_ and both public keys in place; sets sshProgram_.
base::Result<> SshServer::writeFiles() {
  const std::string& dir = folder_;
  auto hostKey = base::readFile(dir + "/host_key.pub");
  if (!hostKey) return base::fail(hostKey.error());
  auto clientKey = base::readFile(dir + "/client_key.pub");
  if (!clientKey) return base::fail(clientKey.error());

  // StrictModes is off because sshd would otherwise refuse authorized_keys below a folder others
  // can write to, such as /tmp. "prohibit-password" still lets root in by key, which a test run as
  // root needs. launch waits for the PidFile named here.
  std::string sshdConfig = fmt::format(
      "Port {port}\n"
      "ListenAddress 127.0.0.1\n"
      "HostKey {dir}/host_key\n"
      "PidFile {dir}/sshd.pid\n"
      "AuthorizedKeysFile {dir}/authorized_keys\n"
      "AllowUsers {user}\n"
      "PermitRootLogin prohibit-password\n"
      "PubkeyAuthentication yes\n"
      "PasswordAuthentication no\n"
      "KbdInteractiveAuthentication no\n"
      "UsePAM no\n"
      "StrictModes no\n"
      "AllowTcpForwarding yes\n"
      "X11Forwarding no\n"
      "PrintMotd no\n"
      "LogLevel VERBOSE\n",
      fmt::arg("port", port_), fmt::arg("dir", dir), fmt::arg("user", user_));
  // IdentitiesOnly and IdentityAgent keep the keys of the user's own agent out. Strict host key
  // checking fails rather than asks, so known_hosts must already hold the right key. Without
  // ControlMaster and ControlPath, no connection is shared with another ssh.
  std::string sshConfig = fmt::format(
      "Host *\n"
      "  IdentityFile {dir}/client_key\n"
      "  IdentitiesOnly yes\n"
      "  IdentityAgent none\n"
      "  UserKnownHostsFile {dir}/known_hosts\n"
      "  GlobalKnownHostsFile /dev/null\n"
      "  StrictHostKeyChecking yes\n"
      "  PasswordAuthentication no\n"
      "  KbdInteractiveAuthentication no\n"
      "  ControlMaster no\n"
      "  ControlPath none\n"
      "  LogLevel ERROR\n",
      fmt::arg("dir", dir));
  std::string knownHosts = fmt::format("[127.0.0.1]:{} {}", port_, *hostKey);
  sshProgram_ = dir + "/ssh";
  // exec puts ssh in the shell's place, so signals and the exit status are those of ssh itself.
  // "$@" passes arguments with blanks unchanged.
  std::string wrapper = fmt::format("#!/bin/sh\nexec {} -F {}/ssh_config \"$@\"\n", kSsh, dir);

  struct File {
    std::string name;
    std::string_view data;
    mode_t mode;
  };
  // The data are views of the strings above, which outlive the loop. The wrapper alone gets 0700,
  // as it must be executable.
  for (const File& file : {File{"sshd_config", sshdConfig, 0600}, File{"ssh_config", sshConfig, 0600},
                           File{"known_hosts", knownHosts, 0600}, File{"authorized_keys", *clientKey, 0600},
                           File{"ssh", wrapper, 0700}}) {
    if (auto written = base::writeFileAtomic(dir + "/" + file.name, file.data, file.mode); !written) {
      return base::fail(written.error());
    }
  }
  return {};
}

// Starts sshd and waits until it listens. The old pid file is removed first, since one left by an
// earlier attempt would pass for this server's.
base::Result<> SshServer::launch() {
  std::string logPath = folder_ + "/sshd.log";
  base::SpawnOptions options;
  // -D keeps sshd in the foreground, so the spawned process is the server itself and can be
  // watched and stopped. -E appends to the log, which may thus hold earlier attempts too.
  options.argv = {kSshd, "-D", "-f", folder_ + "/sshd_config", "-E", logPath};
  options.in = base::Stdio::null();
  options.out = base::Stdio::null();
  // Messages sshd prints to standard error land in the same log.
  options.err = base::Stdio::appendFile(logPath);
  ::unlink((folder_ + "/sshd.pid").c_str());
  std::unique_ptr<base::Result<base::Process>> spawned(new base::Result<base::Process>(base::Process::spawn(options)));
  if (!*spawned) return base::fail(spawned->error());
  base::Process* process = &**spawned;
  auto until = base::Clock::now() + kStartLimit;
  // sshd writes its pid file once it listens.
  while (base::Clock::now() < until) {
    // An sshd that ends early, for instance because its port was taken, is reported at once
    // instead of after the time limit.
    auto ended = process->tryWait();
    if (!ended || *ended) {
      return base::fail(fmt::format("sshd ended at start: {}", log()));
    }
    // Both are needed: the port alone could be answered by another process, and the pid file alone
    // does not show that connections get through.
    if (exists(folder_ + "/sshd.pid") && accepts(port_)) {
      // Set only on success, so after a failed attempt pid() is still -1 and the destructor has no
      // process to stop.
      server_ = std::move(spawned);
      return {};
    }
    std::this_thread::sleep_for(20ms);
  }
  (void)process->kill(SIGKILL);
  (void)process->wait();
  return base::fail(fmt::format("sshd did not listen on 127.0.0.1:{} in time: {}", port_, log()));
}

// An unreadable log yields the read error's text, so callers can put the result into a message
// without a check.
std::string SshServer::log() const {
  auto text = base::readFile(folder_ + "/sshd.log");
  return text ? *text : text.error().message();
}

// Stops sshd before removing the folder that holds its config, keys and log.
SshServer::~SshServer() {
  if (server_) {
    base::Process& process = **server_;
    (void)process.kill(SIGTERM);
    // sshd gets up to 10 s to end after SIGTERM; the loop leaves as soon as it has.
    auto until = base::Clock::now() + 10s;
    while (base::Clock::now() < until) {
      auto ended = process.tryWait();
      if (!ended || *ended) break;
      std::this_thread::sleep_for(10ms);
    }
    (void)process.kill(SIGKILL);  // fails harmlessly once it has been reaped
    (void)process.wait();
  }
  if (!folder_.empty()) {
    // With an error_code, a file that cannot be removed does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

}  // namespace ozmira::testsshd
