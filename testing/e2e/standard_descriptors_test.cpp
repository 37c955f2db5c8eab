// The real ozmira binary in tmux started with one of its standard
// descriptors closed: that descriptor reads or writes the null device, so
// the plugin socket opened later never takes its place.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/tmux_client.h"
#include "runtime/harness.h"
#include "tmux/tmux_session.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testruntime::TestRuntime;
using testtmux::Session;

constexpr const char* kDisconnected = "Disconnected from Ozmira Rude plugin";

class StandardDescriptorsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = TestRuntime::start(json::object());
    ASSERT_TRUE(started) << started.error();
    runtime = std::move(*started);
  }

  // Starts the client with `redirect` applied (such as "<&-"), under a shell
  // that then shows its exit status.
  void start(const std::string& redirect) {
    auto session = Session::start(
        {.command = {"/bin/sh", "-c", "ulimit -c 0; \"$0\" \"$@\" " + redirect + "; echo \"exit status $?\"; exec cat",
                     OZMIRA_BINARY, "--socket", runtime->socketPath(), "--no-start", "--cwd", "/w"},
         .width = 100,
         .height = 30,
         .env = {}});
    ASSERT_TRUE(session) << session.error().message();
    tmux = std::move(*session);
  }

  // The client, the shell's child, once it has greeted the runtime.
  pid_t clientPid() {
    for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(50ms)) {
      auto shell = tmux->panePid();
      if (!shell) continue;
      auto children = testtmux::childrenOf(*shell);
      if (!children.empty() && loggedRequest("hello")) return children.front();
    }
    ADD_FAILURE() << "the client did not greet the runtime";
    return -1;
  }

  // Whether the pane's terminal is in raw mode, as the client sets it once
  // its interface runs.
  bool rawMode() {
    auto tty = tmux->format("#{pane_tty}");
    if (!tty) return false;
    const int fd = ::open(tty->c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    termios settings{};
    const bool raw = ::tcgetattr(fd, &settings) == 0 && !(settings.c_lflag & ICANON);
    ::close(fd);
    return raw;
  }

  // Where the client's descriptor leads.
  static std::string target(pid_t pid, int fd) {
    char path[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
    return n < 0 ? "" : std::string(path, static_cast<std::size_t>(n));
  }

  bool loggedRequest(const std::string& method) {
    for (const auto& entry : runtime->requests()) {
      if (entry.value("method", "") == method) return true;
    }
    return false;
  }

  // The start of each line the runtime received that was no request.
  std::string strayLines() {
    std::string stray;
    for (const auto& entry : runtime->requests()) {
      if (entry.contains("error")) stray += entry["line"].get<std::string>().substr(0, 80) + "\n";
    }
    return stray;
  }

  void expectExit(int status) {
    auto screen = tmux->waitForText("exit status " + std::to_string(status) + "\n");
    EXPECT_TRUE(screen) << screen.error().message();
  }

  std::unique_ptr<TestRuntime> runtime;
  std::unique_ptr<Session> tmux;
};

TEST_F(StandardDescriptorsE2E, AClosedStdinReadsNothingAndTheRuntimeIsHeard) {
  start("<&-");
  auto ready = tmux->waitForText(kNewSession);
  ASSERT_TRUE(ready) << ready.error().message();
  const pid_t pid = clientPid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(target(pid, 0), "/dev/null");

  // Every pushed line reaches the transport; none is taken for keys, which
  // would be typed into the composer or sent as a message.
  ASSERT_TRUE(runtime->pushEvent("test.ping", {{"n", 1}}, 20));
  ASSERT_TRUE(runtime->closeConnections());
  auto disconnected = tmux->waitForText(kDisconnected);
  ASSERT_TRUE(disconnected) << disconnected.error().message();
  EXPECT_EQ(disconnected->find("test.ping"), std::string::npos) << *disconnected;
  EXPECT_FALSE(loggedRequest("message.send"));

  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  expectExit(0);
}

TEST_F(StandardDescriptorsE2E, AClosedStdoutSendsTheScreenNowhere) {
  start(">&-");
  const pid_t pid = clientPid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(target(pid, 1), "/dev/null");

  // A message typed once the interface runs, after its first frames: its
  // request arrives whole.
  auto raw = tmux->waitFor([&](const std::string&) { return rawMode(); });
  ASSERT_TRUE(raw) << raw.error().message();
  ASSERT_TRUE(tmux->sendText("hi"));
  ASSERT_TRUE(tmux->sendKeys({"Enter"}));
  auto sent = tmux->waitFor([&](const std::string&) { return loggedRequest("message.send"); });
  EXPECT_TRUE(sent) << sent.error().message() << strayLines();
  EXPECT_EQ(strayLines(), "");

  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  expectExit(0);
}

TEST_F(StandardDescriptorsE2E, AClosedStderrSendsTheErrorTextNowhere) {
  start("2>&-");
  auto ready = tmux->waitForText(kNewSession);
  ASSERT_TRUE(ready) << ready.error().message();
  const pid_t pid = clientPid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(target(pid, 2), "/dev/null");

  // The interrupt error is written as the client ends; the runtime would
  // log it as soon as it read it.
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  expectExit(1);
  auto stray = tmux->waitFor([&](const std::string&) { return !strayLines().empty(); }, 2s);
  EXPECT_FALSE(stray) << strayLines();
}

}  // namespace
}  // namespace ozmira::e2e
