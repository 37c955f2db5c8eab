// The real ozmira binary in tmux against a test runtime whose snapshot is
// large: 20,000 sessions, each with its root chain, the first of them
// titled with 1 MB of text, and a current model whose name is as long.
// Idle, the client draws only what the screen shows, so it costs no more
// than with a small snapshot.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/e2e_support.h"
#include "runtime/harness.h"
#include "tmux/tmux_session.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testruntime::TestRuntime;
using testtmux::Session;

constexpr int kSessions = 20000;
const std::string kMegabyte(1 << 20, 'x');

json largeSnapshot() {
  json sessions = json::array();
  json chains = json::array();
  for (int i = 0; i < kSessions; ++i) {
    const std::string n = std::to_string(i);
    const std::string title = i == 0 ? "t" + kMegabyte : "Session " + n;
    sessions.push_back({{"id", "s" + n}, {"chain_id", "c" + n}, {"cwd", "/w"}, {"title", title}});
    // Marked here, so the runtime need not match every chain to its session.
    chains.push_back({{"id", "c" + n}, {"session_id", "s" + n}, {"status", "done"}, {"depth", 1},
                      {"in_current_cwd", i % 2 == 0}});
  }
  const json model{{"id", 1}, {"provider", "local"}, {"display_name", "m" + kMegabyte}};
  return {{"sessions", sessions}, {"chains", chains}, {"hello", {{"current_model", model}}}};
}

TEST(LargeSnapshotE2E, TheIdleClientUsesNoCpu) {
  auto runtime = TestRuntime::start(largeSnapshot());
  ASSERT_TRUE(runtime) << runtime.error();
  auto session = Session::start({.command = {OZMIRA_BINARY, "--socket", (*runtime)->socketPath(), "--no-start",
                                             "--cwd", "/w"},
                                 .width = 130,
                                 .height = 40,
                                 .env = {}});
  ASSERT_TRUE(session) << session.error().message();
  auto tmux = std::move(*session);
  auto screen = tmux->waitFor(
      [](const std::string& s) {
        return s.find("RECENT") != std::string::npos && s.find(" txxx") != std::string::npos &&
               s.find("Session 1 ") != std::string::npos && s.find("local  ›  mxxx") != std::string::npos;
      },
      60s);
  ASSERT_TRUE(screen) << screen.error().message();
  auto pid = tmux->panePid();
  ASSERT_TRUE(pid) << pid.error().message();

  ASSERT_TRUE(waitUntilIdle(*pid));
  const long before = cpuTicks(*pid);
  std::this_thread::sleep_for(3s);  // the span measured
  const long used = cpuTicks(*pid) - before;
  EXPECT_LE(used, idleCpuLimit()) << used << " ticks in 3 s";
}

}  // namespace
}  // namespace ozmira::e2e
