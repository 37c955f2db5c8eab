// The shell of the real ozmira binary in tmux, attached to the test runtime:
// quitting, losing the connection, and staying idle.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/context.h"
#include "base/temp_dir_for_tests.h"
#include "client/methods.h"
#include "client/transport.h"
#include "e2e/e2e_support.h"
#include "e2e/tmux_client.h"
#include "runtime/harness.h"
#include "runtime/variables.h"
#include "tmux/tmux_session.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testruntime::TestRuntime;
using testtmux::Session;

// The runtime starts before the session because the client gets that runtime's socket path
// together with `--no-start`. A failed assertion in SetUp skips the test body, so the tests use
// `runtime` and `tmux` without checking them.
class ShellE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = TestRuntime::start(json::object());
    ASSERT_TRUE(started) << started.error();
    runtime = std::move(*started);
    // Under a shell that reports the exit status and the terminal settings
    // once the client has ended. No core files.
    auto session = Session::start({.command = {"/bin/sh", "-c",
                                               "ulimit -c 0; \"$0\" \"$@\"; echo \"exit status $?\"; stty -a > stty; "
                                               "exec cat",
                                               OZMIRA_BINARY, "--socket", runtime->socketPath(), "--no-start",
                                               "--cwd", "/w"},
                                   .width = 100,
                                   .height = 30,
                                   .env = {}});
    ASSERT_TRUE(session) << session.error().message();
    tmux = std::move(*session);
    // Waiting for the first screen means a test's keys and signals reach a client that has already
    // drawn its interface.
    auto screen = tmux->waitForText(kNewSession);
    ASSERT_TRUE(screen) << screen.error().message();
  }

  // The client, the shell's child.
  pid_t clientPid() {
    // The pane's own process is the shell. It runs its commands one after another and reaches
    // `exec cat` only once the client has ended, so until then the client is its single child. A
    // failed lookup gives -1, which a caller must rule out before passing it to kill(), where -1
    // means every process the user may signal.
    auto shell = tmux->panePid();
    EXPECT_TRUE(shell);
    if (!shell) return -1;
    auto children = testtmux::childrenOf(*shell);
    EXPECT_EQ(children.size(), 1u);
    return children.empty() ? -1 : children.front();
  }

  // Waits until the client has ended with `status` and checks that the
  // terminal is back as it was.
  void expectEndedAndRestored(int status) {
    // The newline ends the number: without it, waiting for status 1 would also match "exit status
    // 138".
    auto screen = tmux->waitForText("exit status " + std::to_string(status) + "\n");
    ASSERT_TRUE(screen) << screen.error().message();
    // tmux's own view of the pane: the alternate screen left, the cursor visible and the mouse
    // modes off again.
    EXPECT_EQ(*tmux->format("#{alternate_on}"), "0");
    EXPECT_EQ(*tmux->format("#{cursor_flag}"), "1");
    EXPECT_EQ(*tmux->format("#{mouse_any_flag}"), "0");
    EXPECT_EQ(*tmux->format("#{mouse_button_flag}"), "0");
    EXPECT_EQ(*tmux->format("#{mouse_sgr_flag}"), "0");
    // The shell echoes the status before it runs stty, so the file may still be missing or empty
    // at this point. peek() gives EOF in both cases, and the wait goes on.
    auto stty = tmux->waitFor([&](const std::string&) { return std::ifstream(tmux->dir() + "/stty").peek() != EOF; });
    ASSERT_TRUE(stty) << stty.error().message();
    std::ifstream file(tmux->dir() + "/stty");
    std::string settings((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // `stty -a` writes a switched-off flag with a leading dash, so whole words are compared. A
    // text search for "echo" would also succeed on "-echo" or "echoe".
    std::set<std::string> words;
    std::istringstream split(settings);
    for (std::string word; split >> word;) words.insert(word);
    for (const char* flag : {"echo", "icanon", "isig", "icrnl", "opost"}) {
      EXPECT_TRUE(words.contains(flag)) << flag << " in\n" << settings;
    }
  }

  // Members are destroyed in reverse order, so the session goes before the runtime its client is
  // attached to.
  std::unique_ptr<TestRuntime> runtime;
  std::unique_ptr<Session> tmux;
};

TEST_F(ShellE2E, CtrlCEndsWithStatusZeroAndTheTerminalRestored) {
  // Checked first so that the zeros read at the end show modes that were switched off, not modes
  // that were never on.
  ASSERT_EQ(*tmux->format("#{alternate_on}"), "1");
  EXPECT_EQ(*tmux->format("#{mouse_sgr_flag}"), "1");
  ASSERT_TRUE(tmux->sendText("typed"));
  ASSERT_TRUE(tmux->waitForText("typed"));
  ASSERT_TRUE(tmux->sendKeys({"C-c"}));
  expectEndedAndRestored(0);
}

TEST_F(ShellE2E, AClosedConnectionIsReportedAndTheShellStays) {
  ASSERT_TRUE(runtime->closeConnections());
  auto screen = tmux->waitForText("Disconnected from Ozmira Rude plugin");
  ASSERT_TRUE(screen) << screen.error().message();
  // Still running and still taking keys.
  ASSERT_TRUE(tmux->sendText("after"));
  EXPECT_TRUE(tmux->waitForText("after"));
  ASSERT_TRUE(tmux->sendKeys({"C-c"}));
  expectEndedAndRestored(0);
}

// Every other signal whose default action ends the process: the terminal
// is restored, then the signal ends the client as it would have.
class FatalSignalE2E : public ShellE2E, public ::testing::WithParamInterface<int> {};

// A shell reports a child killed by signal N as status 128 + N. SIGUSR1, 10 on x86 Linux,
// therefore has to show as 138, and a client that cleaned up and exited normally with 0 would fail
// here.
TEST_P(FatalSignalE2E, RestoresTheTerminalAndEndsByTheSignal) {
  ASSERT_EQ(*tmux->format("#{alternate_on} #{mouse_any_flag}"), "1 1");
  const pid_t pid = clientPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, GetParam()), 0);
  expectEndedAndRestored(128 + GetParam());
}

// The last argument names each case. Real-time signals have no abbreviation, for which
// sigabbrev_np returns null, so they are named by their offset: SIGRTMIN + 5 becomes "RT5", while
// SIGUSR1 becomes "USR1".
INSTANTIATE_TEST_SUITE_P(Signals, FatalSignalE2E,
                         ::testing::Values(SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
                                           SIGSYS, SIGTRAP, SIGSTKFLT, SIGPWR, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX),
                         [](const auto& info) {
                           const int sig = info.param;
                           if (sig >= SIGRTMIN) return "RT" + std::to_string(sig - SIGRTMIN);
                           return std::string(sigabbrev_np(sig));
                         });

TEST_F(ShellE2E, TheIdleClientUsesNoCpu) {
  const pid_t pid = clientPid();
  ASSERT_GT(pid, 0);
  // Start-up work has to be over before the first reading, or its ticks would count as idle use.
  ASSERT_TRUE(waitUntilIdle(pid));
  const long before = cpuTicks(pid);
  std::this_thread::sleep_for(3s);  // the span measured
  const long used = cpuTicks(pid) - before;
  // The unit tests check that the spinner tick stops when idle.
  EXPECT_LE(used, idleCpuLimit()) << used << " ticks in 3 s";
}

// The demo's folders, for the placeholders of its scenario.
const std::map<std::string, std::string> kDemoFolders{{"project", "/home/demo/project"},
                                                      {"other_project", "/home/demo/billing"}};

// Expands the placeholders here because the scenario goes straight to TestRuntime::start. ASSERT
// macros need a void function, so a failed expansion is recorded with EXPECT and an empty scenario
// is returned.
json demoScenario() {
  std::ifstream file(std::string(OZMIRA_SOURCE_DIR) + "/testing/runtime/scenarios/demo.json");
  auto expanded = testruntime::expandVariables(json::parse(file), kDemoFolders);
  EXPECT_TRUE(expanded) << expanded.error();
  return expanded ? *expanded : json::object();
}

// What scripts/demo does: the client launches the test runtime with the demo
// scenario as its daemon, everything under a temporary home.
class DemoE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    json daemon{{"scenario", std::string(OZMIRA_SOURCE_DIR) + "/testing/runtime/scenarios/demo.json"},
                {"request_log", dir / "requests.jsonl"},
                {"variables", kDemoFolders},
                {"exit_with_pid", ::getpid()}};
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before a test starts the client that passes it on.
    std::ofstream(dir / "daemon.json") << daemon.dump();
  }
  void TearDown() override {
    tmux.reset();  // the client's home goes with it; the daemon's log is read first
    for (pid_t pid : daemons) stopDaemon(pid);
  }

  // Declared first and so removed last. The plugin socket lies in this folder, and a Unix socket
  // path is limited to about 108 bytes on Linux, hence the short parent.
  base::TempDirForTests dir{"ozmira-demo-e2e-", base::TempDirForTests::kShortParent};
  std::unique_ptr<Session> tmux;
  // Filled by the test from the launch log, and stopped in TearDown.
  std::vector<pid_t> daemons;
};

TEST_F(DemoE2E, TheClientLaunchesTheDemoRuntimeAndAttaches) {
  const std::string api = "http://127.0.0.1:" + std::to_string(freePort());
  auto session = Session::start({.command = {OZMIRA_BINARY, "--socket", dir / "plugin.sock", "--daemon",
                                             OZMIRA_TEST_RUNTIME_PROGRAM, "--config", dir / "daemon.json",
                                             "--api-base", api, "--cwd", "/home/demo/project"},
                                 .width = 130,
                                 .height = 40,
                                 .env = {}});
  ASSERT_TRUE(session) << session.error().message();
  tmux = std::move(*session);
  auto screen = tmux->waitForText(kNewSession);
  // The pids are collected before `screen` is asserted, so a daemon that was launched is still
  // stopped when the client never shows its first screen.
  for (const auto& entry : readJsonLines(tmux->dir() + "/.ozmira/logs/ozmira-code-daemon.log")) {
    if (entry.contains("launch")) daemons.push_back(entry["launch"]["pid"].get<pid_t>());
  }
  ASSERT_TRUE(screen) << screen.error().message();
  EXPECT_EQ(daemons.size(), 1u);
  const auto requests = readJsonLines(dir / "requests.jsonl");
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0]["method"], "hello");
  EXPECT_EQ(requests[0]["params"]["cwd"], "/home/demo/project");
}

TEST(ConcurrentDemoScenario, AMessageIsAnsweredWithAnAgentTurn) {
  auto runtime = TestRuntime::start(demoScenario());
  ASSERT_TRUE(runtime) << runtime.error();
  auto transport = client::Transport::Dial((*runtime)->socketPath());
  ASSERT_TRUE(transport) << transport.error().message();
  protocol::SendMessageParams params;
  params.CWD = "/home/demo/project";
  params.Text = "show me the project";
  auto sent = client::sendMessage(transport->get(), base::Context::background(), params);
  ASSERT_TRUE(sent) << sent.error().message();
  EXPECT_EQ(sent->ChainID, "c-demo");
  EXPECT_EQ(sent->Session.ID, "s-demo");

  std::vector<std::string> kinds;
  std::string reply;
  // Reads exactly six events, waiting up to 20 s for each. A timeout or an event of another kind
  // ends the test at once.
  while (kinds.size() < 6) {
    auto event = (*transport)->Events().receive(base::Context::background().withTimeout(20s));
    ASSERT_TRUE(event) << event.error().message();
    // A session update carries no node type, so it is recorded under a label of its own and skips
    // the node checks below.
    if (event->Event == "session.updated") {
      kinds.push_back("session");
      continue;
    }
    ASSERT_EQ(event->Event, "node.appended");
    EXPECT_EQ(event->Data["chain_id"], "c-demo");
    kinds.push_back(event->Data["node_type"].get<std::string>());
    if (kinds.back() == "transmission") reply = event->Data["content"]["text"].get<std::string>();
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"session", "perception", "thinking", "tool_call", "tool_result",
                                             "transmission"}));
  EXPECT_NE(reply.find("```cpp"), std::string::npos);

  // The pushed nodes are the chain's history now.
  auto history = client::loadHistory(transport->get(), base::Context::background(), "c-demo");
  ASSERT_TRUE(history) << history.error().message();
  // Five, not six: the session update is an event but no node. The first node is the perception,
  // which holds the text that was sent.
  ASSERT_EQ(history->size(), 5u);
  EXPECT_EQ(history->front().Content.value("text"), "show me the project");
  (void)(*transport)->Close();
}

}  // namespace
}  // namespace ozmira::e2e
