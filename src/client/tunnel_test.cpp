#include "client/tunnel.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/temp_dir_for_tests.h"
#include "client/tunnel_ports.h"

namespace ozmira::client {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A program that stands in for ssh, written by the test into a folder of its
// own. Every run appends its pid to "pids" and writes its arguments, one a
// line, to "args", then behaves as its kind says; each kind ends in exec, so
// the pid the manager kills is the stand-in itself.
class StandInSsh {
 public:
  enum class Kind {
    FailsAtOnce,  // exits with status 255, like ssh refused by the server
    NeverOpens,   // keeps running without opening the forward's port
    Opens,        // listens on the forward's local port
  };

  explicit StandInSsh(Kind kind) {
    std::string behaviour;
    switch (kind) {
      case Kind::FailsAtOnce:
        behaviour = "exit 255\n";
        break;
      case Kind::NeverOpens:
        behaviour = "exec sleep 600\n";
        break;
      case Kind::Opens:
        write("opener.py",
              "import socket, sys\n"
              "args = sys.argv[1:]\n"
              "port = int(args[args.index('-L') + 1].split(':')[0])\n"
              "server = socket.socket()\n"
              "server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
              "server.bind(('127.0.0.1', port))\n"
              "server.listen(64)\n"
              "while True:\n"
              "    server.accept()[0].close()\n",
              0600);
        behaviour = "exec python3 " + dir_ / "opener.py" + " \"$@\"\n";
        break;
    }
    write("ssh",
          "#!/bin/sh\n"
          "echo $$ >> " + dir_ / "pids" + "\n"
          "printf '%s\\n' \"$@\" > " + dir_ / "args" + "\n" + behaviour,
          0700);
  }
  std::string program() const { return dir_ / "ssh"; }
  std::string dir() const { return dir_.path(); }

  std::vector<pid_t> pids() const {
    std::vector<pid_t> pids;
    for (const std::string& line : lines("pids")) pids.push_back(std::atoi(line.c_str()));
    return pids;
  }
  // The arguments of the latest run, without the program.
  std::vector<std::string> args() const { return lines("args"); }

  // Waits until the stand-in has been started count times.
  void awaitStarts(size_t count) const {
    auto until = std::chrono::steady_clock::now() + 30s;
    while (pids().size() < count && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    ASSERT_GE(pids().size(), count);
  }

 private:
  void write(const std::string& name, const std::string& text, mode_t mode) {
    ASSERT_TRUE(base::writeFileAtomic(dir_ / name, text, mode));
  }
  std::vector<std::string> lines(const std::string& name) const {
    std::vector<std::string> out;
    auto text = base::readFile(dir_ / name);
    if (!text) return out;
    size_t start = 0;
    while (start < text->size()) {
      size_t end = text->find('\n', start);
      if (end == std::string::npos) end = text->size();
      out.push_back(text->substr(start, end - start));
      start = end + 1;
    }
    return out;
  }

  // Its path stands unquoted in the script.
  base::TempDirForTests dir_{"ozmira-tunnel-", base::TempDirForTests::kShortParent};
};

// True when no process has the pid: the manager has killed and reaped it.
bool gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

Runtime remote(std::string name = "Remote") {
  Runtime runtime;
  runtime.Name = std::move(name);
  runtime.SSHHost = "example.org";
  runtime.SSHUser = "deploy";
  runtime.SSHPort = 2222;
  runtime.RemoteAPIPort = 9000;
  return runtime;
}

// A manager running one stand-in; tunnels left at the end are stopped, as a
// test must not leave processes behind.
class TunnelTest : public ::testing::Test {
 protected:
  void use(StandInSsh::Kind kind) {
    standIn_ = std::make_unique<StandInSsh>(kind);
    manager_ = NewRuntimeTunnelManager(standIn_->program());
  }
  void TearDown() override {
    if (manager_) {
      for (const char* name : {"remote", "other"}) manager_->Stop(name);
    }
  }

  StandInSsh& standIn() { return *standIn_; }
  RuntimeTunnelManager& manager() { return *manager_; }

 private:
  std::unique_ptr<StandInSsh> standIn_;
  std::unique_ptr<RuntimeTunnelManager> manager_;
};

using ConcurrentTunnel = TunnelTest;

TEST_F(ConcurrentTunnel, StartsSshWithTheForwardArguments) {
  use(StandInSsh::Kind::Opens);
  auto ensured = manager().Ensure(base::Context::background(), remote());
  ASSERT_TRUE(ensured) << ensured.error().message();
  ASSERT_NE(ensured->Tunnel, nullptr);
  int64_t port = ensured->Tunnel->LocalPort;
  EXPECT_GT(port, 0);
  EXPECT_EQ(ensured->URL, fmt::format("http://127.0.0.1:{}", port));
  EXPECT_EQ(ensured->Tunnel->Name, "Remote");
  EXPECT_EQ(ensured->Tunnel->Remote, "deploy@example.org:9000");
  EXPECT_TRUE(ensured->Tunnel->alive());
  EXPECT_THAT(standIn().args(),
              ElementsAre("-N", "-o", "BatchMode=yes", "-o", "ExitOnForwardFailure=yes", "-o",
                          "ServerAliveInterval=30", "-o", "ServerAliveCountMax=3", "-L",
                          fmt::format("{}:127.0.0.1:9000", port), "-p", "2222", "deploy@example.org"));
  EXPECT_TRUE(portOpen("127.0.0.1", port));
}

TEST_F(ConcurrentTunnel, DefaultPortsAndATargetWithoutUser) {
  use(StandInSsh::Kind::Opens);
  Runtime runtime;
  runtime.Name = "  Remote ";
  runtime.SSHHost = " example.org ";
  auto ensured = manager().Ensure(base::Context::background(), runtime);
  ASSERT_TRUE(ensured) << ensured.error().message();
  EXPECT_EQ(ensured->Tunnel->Name, "Remote");
  EXPECT_EQ(ensured->Tunnel->Remote, "example.org:8000");
  auto args = standIn().args();
  ASSERT_EQ(args.size(), 14u);
  EXPECT_EQ(args[10], fmt::format("{}:127.0.0.1:8000", ensured->Tunnel->LocalPort));
  EXPECT_EQ(args[12], "22");
  EXPECT_EQ(args[13], "example.org");
}

TEST_F(ConcurrentTunnel, GivenLocalPortIsUsed) {
  use(StandInSsh::Kind::Opens);
  auto free = pickFreeLocalPort();
  ASSERT_TRUE(free);
  Runtime runtime = remote();
  runtime.LocalPort = *free;
  auto ensured = manager().Ensure(base::Context::background(), runtime);
  ASSERT_TRUE(ensured) << ensured.error().message();
  EXPECT_EQ(ensured->URL, fmt::format("http://127.0.0.1:{}", *free));
  EXPECT_EQ(standIn().args()[10], fmt::format("{}:127.0.0.1:9000", *free));
}

TEST_F(ConcurrentTunnel, LiveTunnelIsReusedUnchanged) {
  use(StandInSsh::Kind::Opens);
  auto first = manager().Ensure(base::Context::background(), remote());
  ASSERT_TRUE(first) << first.error().message();
  Runtime changed = remote(" REMOTE ");
  changed.SSHHost = "elsewhere.example";
  changed.SSHPort = 22;
  changed.RemoteAPIPort = 8123;
  changed.LocalPort = 1;
  auto second = manager().Ensure(base::Context::background(), changed);
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(second->URL, first->URL);
  EXPECT_EQ(second->Tunnel, first->Tunnel);
  EXPECT_EQ(second->Tunnel->Remote, "deploy@example.org:9000");
  EXPECT_EQ(standIn().pids().size(), 1u);
}

TEST_F(ConcurrentTunnel, StatusGivesACopyOfALiveTunnel) {
  use(StandInSsh::Kind::Opens);
  EXPECT_FALSE(manager().Status("remote"));
  auto ensured = manager().Ensure(base::Context::background(), remote());
  ASSERT_TRUE(ensured) << ensured.error().message();
  auto status = manager().Status("  rEMOTE ");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->Name, "Remote");
  EXPECT_EQ(status->LocalPort, ensured->Tunnel->LocalPort);
  EXPECT_EQ(status->Remote, "deploy@example.org:9000");
  EXPECT_EQ(status->started, ensured->Tunnel->started);
  EXPECT_FALSE(status->started.isZero());
  EXPECT_EQ(status->cmd, nullptr);  // the process stays with the table
  EXPECT_FALSE(manager().Status("other"));
}

TEST_F(ConcurrentTunnel, StopKillsAndReapsTheProcess) {
  use(StandInSsh::Kind::Opens);
  auto ensured = manager().Ensure(base::Context::background(), remote());
  ASSERT_TRUE(ensured) << ensured.error().message();
  pid_t pid = standIn().pids().at(0);
  manager().Stop("other");  // no tunnel by that name: nothing changes
  EXPECT_TRUE(manager().Status("remote"));
  manager().Stop(" REMOTE");
  EXPECT_TRUE(gone(pid));
  EXPECT_FALSE(ensured->Tunnel->alive());
  EXPECT_FALSE(manager().Status("remote"));
  EXPECT_FALSE(portOpen("127.0.0.1", ensured->Tunnel->LocalPort));
  manager().Stop("remote");  // twice is harmless
}

TEST_F(ConcurrentTunnel, EndedTunnelIsReplacedByTheNextStart) {
  use(StandInSsh::Kind::Opens);
  auto first = manager().Ensure(base::Context::background(), remote());
  ASSERT_TRUE(first) << first.error().message();
  pid_t pid = standIn().pids().at(0);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  // The watcher notices the end without anyone asking.
  auto until = std::chrono::steady_clock::now() + 30s;
  while (first->Tunnel->alive() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(first->Tunnel->alive());
  EXPECT_TRUE(gone(pid));  // reaped by then
  EXPECT_FALSE(manager().Status("remote"));

  auto second = manager().Ensure(base::Context::background(), remote());
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_NE(second->Tunnel, first->Tunnel);
  EXPECT_EQ(standIn().pids().size(), 2u);
  EXPECT_TRUE(manager().Status("remote"));
}

TEST_F(ConcurrentTunnel, SshThatFailsAtOnceIsReportedQuickly) {
  use(StandInSsh::Kind::FailsAtOnce);
  auto start = std::chrono::steady_clock::now();
  auto ensured = manager().Ensure(base::Context::background(), remote());
  // Well under the 8 s readiness deadline.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  ASSERT_FALSE(ensured);
  EXPECT_EQ(ensured.error().message(), "ssh tunnel exited before ready (host deploy@example.org)");
  EXPECT_FALSE(manager().Status("remote"));
  ASSERT_EQ(standIn().pids().size(), 1u);
  EXPECT_TRUE(gone(standIn().pids()[0]));
}

TEST_F(ConcurrentTunnel, PortThatNeverOpensTimesOutAfterEightSeconds) {
  use(StandInSsh::Kind::NeverOpens);
  auto free = pickFreeLocalPort();
  ASSERT_TRUE(free);
  Runtime runtime = remote();
  runtime.LocalPort = *free;
  auto start = std::chrono::steady_clock::now();
  auto ensured = manager().Ensure(base::Context::background(), runtime);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 8s);
  ASSERT_FALSE(ensured);
  EXPECT_EQ(ensured.error().message(), fmt::format("timed out waiting for ssh tunnel on 127.0.0.1:{}", *free));
  EXPECT_FALSE(manager().Status("remote"));
  ASSERT_EQ(standIn().pids().size(), 1u);
  EXPECT_TRUE(gone(standIn().pids()[0]));
}

TEST_F(ConcurrentTunnel, CallerCancelEndsTheWait) {
  use(StandInSsh::Kind::NeverOpens);
  auto [ctx, cancel] = base::Context::background().withCancel();
  std::thread canceller([&, cancel = cancel] {
    standIn().awaitStarts(1);
    cancel();
  });
  auto ensured = manager().Ensure(ctx, remote());
  canceller.join();
  ASSERT_FALSE(ensured);
  EXPECT_EQ(ensured.error().message(), "context canceled");
  EXPECT_FALSE(manager().Status("remote"));
  EXPECT_TRUE(gone(standIn().pids().at(0)));
}

TEST_F(ConcurrentTunnel, CallerDeadlineEndsTheWait) {
  use(StandInSsh::Kind::NeverOpens);
  auto ensured = manager().Ensure(base::Context::background().withTimeout(300ms), remote());
  ASSERT_FALSE(ensured);
  EXPECT_EQ(ensured.error().message(), "context deadline exceeded");
  EXPECT_TRUE(ensured.error().is(base::ErrorKind::DeadlineExceeded));
  EXPECT_FALSE(manager().Status("remote"));
  EXPECT_TRUE(gone(standIn().pids().at(0)));
}

TEST_F(ConcurrentTunnel, ReadyTunnelOutlivesTheCallersContext) {
  use(StandInSsh::Kind::Opens);
  auto [ctx, cancel] = base::Context::background().withCancel();
  auto ensured = manager().Ensure(ctx, remote());
  ASSERT_TRUE(ensured) << ensured.error().message();
  cancel();
  EXPECT_TRUE(manager().Status("remote"));
  EXPECT_TRUE(portOpen("127.0.0.1", ensured->Tunnel->LocalPort));
}

TEST(Tunnel, MissingOrUnrunnableProgramRecordsNothing) {
  StandInSsh folder(StandInSsh::Kind::Opens);
  ASSERT_TRUE(base::writeFileAtomic(folder.dir() + "/not-executable", "#!/bin/sh\n", 0600));
  struct Case {
    std::string program, error;
  };
  for (const Case& c : {Case{folder.dir() + "/missing",
                             "start ssh tunnel: exec: \"" + folder.dir() + "/missing\": No such file or directory"},
                        Case{folder.dir() + "/not-executable",
                             "start ssh tunnel: exec: \"" + folder.dir() + "/not-executable\": Permission denied"},
                        Case{"ozmira-no-such-ssh",
                             "start ssh tunnel: exec: \"ozmira-no-such-ssh\": executable file not found in $PATH"}}) {
    SCOPED_TRACE(c.program);
    auto manager = NewRuntimeTunnelManager(c.program);
    auto ensured = manager->Ensure(base::Context::background(), remote());
    ASSERT_FALSE(ensured);
    EXPECT_EQ(ensured.error().message(), c.error);
    EXPECT_FALSE(manager->Status("remote"));
  }
}

TEST_F(ConcurrentTunnel, StatusWaitsForARunningStart) {
  use(StandInSsh::Kind::NeverOpens);
  auto [ctx, cancel] = base::Context::background().withCancel();
  std::thread starter([&, ctx = ctx] { (void)manager().Ensure(ctx, remote()); });
  standIn().awaitStarts(1);
  // The start has recorded a live tunnel and is waiting for its port. A
  // Status that did not wait for the lock would see that tunnel; one that
  // waits sees the table after the failed start has dropped it.
  std::thread stopper([&, cancel = cancel] {
    std::this_thread::sleep_for(300ms);
    cancel();
  });
  EXPECT_FALSE(manager().Status("remote"));
  stopper.join();
  starter.join();
  EXPECT_TRUE(gone(standIn().pids().at(0)));
}

TEST_F(ConcurrentTunnel, SimultaneousStartsShareOneProcess) {
  use(StandInSsh::Kind::Opens);
  std::vector<std::string> urls(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < urls.size(); ++i) {
    threads.emplace_back([&, i] {
      auto ensured = manager().Ensure(base::Context::background(), remote(i % 2 ? "remote" : "REMOTE"));
      urls[i] = ensured ? ensured->URL : ensured.error().message();
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_THAT(urls[0], StartsWith("http://127.0.0.1:"));
  for (const auto& url : urls) EXPECT_EQ(url, urls[0]);
  EXPECT_EQ(standIn().pids().size(), 1u);
}

TEST_F(ConcurrentTunnel, ProfilesAreKeptApart) {
  use(StandInSsh::Kind::Opens);
  auto first = manager().Ensure(base::Context::background(), remote("remote"));
  auto second = manager().Ensure(base::Context::background(), remote("other"));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->URL, second->URL);
  manager().Stop("remote");
  EXPECT_FALSE(manager().Status("remote"));
  EXPECT_TRUE(manager().Status("other"));
}

TEST_F(ConcurrentTunnel, PrepareRuntimeConnectionStartsTheTunnel) {
  use(StandInSsh::Kind::Opens);
  auto url = PrepareRuntimeConnection(base::Context::background(), &manager(), remote());
  ASSERT_TRUE(url) << url.error().message();
  auto status = manager().Status("remote");
  ASSERT_TRUE(status);
  EXPECT_EQ(*url, fmt::format("http://127.0.0.1:{}", status->LocalPort));
}

TEST(Tunnel, DirectProfileStartsNothing) {
  StandInSsh standIn(StandInSsh::Kind::Opens);
  auto manager = NewRuntimeTunnelManager(standIn.program());
  Runtime direct;
  direct.Name = "direct";
  direct.APIBase = "  http://10.0.0.5:8000/  ";

  auto url = PrepareRuntimeConnection(base::Context::background(), manager.get(), direct);
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, "http://10.0.0.5:8000/");
  auto ensured = manager->Ensure(base::Context::background(), direct);
  ASSERT_TRUE(ensured);
  EXPECT_EQ(ensured->URL, "http://10.0.0.5:8000/");
  EXPECT_EQ(ensured->Tunnel, nullptr);
  EXPECT_TRUE(standIn.pids().empty());
  EXPECT_FALSE(manager->Status("direct"));

  direct.APIBase = "   ";
  url = PrepareRuntimeConnection(base::Context::background(), manager.get(), direct);
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error().message(), "api_base is required");
  url = PrepareRuntimeConnection(base::Context::background(), nullptr, direct);
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error().message(), "api_base is required");
  EXPECT_TRUE(standIn.pids().empty());
}

TEST(Tunnel, TargetThatCouldBeAnOptionIsRefusedBeforeStarting) {
  StandInSsh standIn(StandInSsh::Kind::Opens);
  auto manager = NewRuntimeTunnelManager(standIn.program());
  Runtime runtime = remote();
  runtime.SSHHost = "-oProxyCommand=touch /tmp/x";
  for (RuntimeTunnelManager* through : {manager.get(), static_cast<RuntimeTunnelManager*>(nullptr)}) {
    auto url = PrepareRuntimeConnection(base::Context::background(), through, runtime);
    ASSERT_FALSE(url);
    EXPECT_EQ(url.error().message(), "ssh host \"-oProxyCommand=touch /tmp/x\" is refused: it begins with \"-\"");
  }
  runtime = remote();
  runtime.SSHUser = "-lroot";
  auto ensured = manager->Ensure(base::Context::background(), runtime);
  ASSERT_FALSE(ensured);
  EXPECT_THAT(ensured.error().message(), HasSubstr("ssh user \"-lroot\" is refused"));
  EXPECT_TRUE(standIn.pids().empty());
  EXPECT_FALSE(manager->Status("remote"));
}

TEST(Tunnel, ManagerPaths) {
  EXPECT_EQ(NewRuntimeTunnelManager("")->sshPath(), "ssh");
  EXPECT_EQ(NewRuntimeTunnelManager("  \t")->sshPath(), "ssh");
  EXPECT_EQ(NewRuntimeTunnelManager("  /opt/ssh/bin/ssh  ")->sshPath(), "/opt/ssh/bin/ssh");
  EXPECT_EQ(DefaultTunnelManager().sshPath(), "ssh");
  EXPECT_EQ(&DefaultTunnelManager(), &DefaultTunnelManager());
}

}  // namespace
}  // namespace ozmira::client
