// A keystroke echoed on the main screen of 130x40 (the key's Update and the
// View after it) with 20,000 sessions in the snapshot, against the same
// with 100 sessions in this run: the screen shows the same rows either
// way, so the echo may cost at most twice as much. Measured while the
// recent sessions are listed (no session attached) and with a session
// attached. The ratios are printed after the table; the exit status is
// non-zero when a goal is missed.
#include <benchmark/benchmark.h>

#include <string>

#include "support/goals.h"
#include "term/key.h"
#include "term/msg.h"
#include "tui/init.h"

namespace {

using ozmira::tui::Model;

// The snapshot of `sessions` sessions, each with its root chain, the state
// sized and drawn once; `attached` focuses the middle session.
Model shell(int sessions, bool attached) {
  ozmira::protocol::HelloResult hello;
  for (int i = 0; i < sessions; ++i) {
    const std::string n = std::to_string(i);
    ozmira::protocol::Session session;
    session.ID = "session-" + n;
    session.ChainID = "chain-" + n;
    session.Title = "Session number " + n;
    hello.Sessions.push_back(session);
    ozmira::protocol::Chain chain;
    chain.ID = session.ChainID;
    chain.SessionID = session.ID;
    chain.Status = i % 3 ? "done" : "running";
    chain.Depth = 1;
    chain.InCurrentCWD = i % 2 == 0;
    hello.Chains.push_back(chain);
  }
  ozmira::client::Config cfg;
  cfg.CWD = "/work/project";
  Model m = ozmira::tui::New(nullptr, cfg.CWD, hello, cfg);
  m.Update(ozmira::term::WindowSizeMsg{130, 40});
  if (attached) {
    m.session = m.sessions[static_cast<size_t>(sessions / 2)];
    m.chainID = m.session->ChainID;
  }
  benchmark::DoNotOptimize(m.View());
  return m;
}

// A character typed and erased again: two echoes per iteration, so the
// composer's text stays the same.
void echo(benchmark::State& state, bool attached) {
  Model m = shell(static_cast<int>(state.range(0)), attached);
  const ozmira::term::KeyMsg typed = ozmira::term::makeKey("a");
  const ozmira::term::KeyMsg erased = ozmira::term::makeKey("backspace");
  for (auto _ : state) {
    m.Update(typed);
    benchmark::DoNotOptimize(m.View());
    m.Update(erased);
    benchmark::DoNotOptimize(m.View());
  }
}

void BM_EchoWhileListingRecentSessions(benchmark::State& state) { echo(state, false); }
void BM_EchoInAnAttachedSession(benchmark::State& state) { echo(state, true); }

BENCHMARK(BM_EchoWhileListingRecentSessions)->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EchoInAnAttachedSession)->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  for (const std::string name : {"BM_EchoWhileListingRecentSessions", "BM_EchoInAnAttachedSession"}) {
    goals.timeRatioAtMost(name + ": 20,000 sessions / 100 sessions", name + "/20000", name + "/100", 2.0);
  }
}
