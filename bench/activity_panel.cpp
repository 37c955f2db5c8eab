// The activity panel over a chain of 5,000 nodes whose tool results are
// 50 kB each, against a chain of 100 such nodes in the same run; each
// action is handled up to the next frame's text (Update, then View) and may
// cost at most 1.5 times as much on the long chain:
// - the panel opened (Ctrl+F) after a node arrived while it was closed;
// - a spinner tick while the chain's last tool runs;
// - a node.appended for the chain while the panel is open;
// - a key typed into its search and erased again (two keys per iteration).
// Each frame must equal the one a client given the same nodes from nothing
// draws. Also printed: the first opening and the first search key, which
// make the rows and their search texts once. The exit status is non-zero
// when a goal is missed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "support/conversation.h"
#include "support/goals.h"
#include "term/key.h"
#include "tui/state/model.h"

namespace {

using namespace ozmira;
using Clock = std::chrono::steady_clock;

constexpr size_t kResultBytes = 50 * 1000;

// A tool output of kResultBytes: numbered lines of a source file.
std::string largeOutput(int64_t sequence) {
  std::string out;
  for (int line = 1; out.size() < kResultBytes; ++line) {
    out += "line " + std::to_string(line) + " of " + std::to_string(sequence) +
           ": func lex(src string) []token { return scan(src, 0) }\n";
  }
  out.resize(kResultBytes);
  return out;
}

// The conversation's node, its tool results kResultBytes long.
protocol::Node panelNode(int64_t sequence) {
  protocol::Node n = bench::conversationNode(sequence);
  if (n.NodeType == "tool_result") n.Content.set("output", largeOutput(sequence));
  return n;
}

// The first `count` nodes and, last, a call still running.
std::vector<protocol::Node> panelChain(int64_t count) {
  std::vector<protocol::Node> nodes;
  for (int64_t i = 1; i <= count; ++i) nodes.push_back(panelNode(i));
  protocol::Node running = bench::conversationNode(count + 1);
  running.NodeType = "tool_call";
  running.Content = {{"tool_name", "bash"}, {"call_id", "running"}, {"args", base::json::Object{{"command", "make"}}}};
  nodes.push_back(std::move(running));
  return nodes;
}

void press(tui::Model& m, std::string_view key) { m.Update(term::makeKey(std::string(key))); }

// A working client holding the chain.
std::unique_ptr<tui::Model> clientOf(int64_t count) {
  auto m = bench::clientWith(panelChain(count));
  m->working["c"] = true;
  return m;
}

// A client with the panel open over the same nodes, its rows made from
// nothing, in the same state.
bool sameAsFresh(tui::Model& m) {
  auto fresh = bench::clientWith(m.nodes["c"].list());
  fresh->working = m.working;
  fresh->spinnerFrame = m.spinnerFrame;
  fresh->status = m.status;
  fresh->mode = m.mode;
  fresh->activityIndex = m.activityIndex;
  fresh->activitySearch.setValue(m.activitySearch.value());
  fresh->activitySearching = m.activitySearching;
  if (m.activitySearching) fresh->activitySearch.focus();
  return m.View() == fresh->View();
}

// Times `action` up to the next frame, `each` before it untimed.
template <typename Before, typename Action>
void measure(benchmark::State& state, tui::Model& m, Before each, Action action) {
  std::string frame;
  for (auto _ : state) {
    each();
    const auto start = Clock::now();
    action();
    frame = m.View();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  benchmark::DoNotOptimize(frame);
  state.counters["equal"] = sameAsFresh(m);
}

void BM_OpenAt(benchmark::State& state) {
  const int64_t count = state.range(0);
  auto m = clientOf(count);
  press(*m, "ctrl+f");
  benchmark::DoNotOptimize(m->View());
  int64_t next = count + 2;
  measure(
      state, *m,
      [&] {
        press(*m, "esc");
        press(*m, "esc");
        m->Update(bench::appendedEvent(panelNode(next++)));
      },
      [&] { press(*m, "ctrl+f"); });
}

void BM_TickAt(benchmark::State& state) {
  auto m = clientOf(state.range(0));
  press(*m, "ctrl+f");
  benchmark::DoNotOptimize(m->View());
  measure(state, *m, [] {}, [&] { m->Update(tui::spinnerTickMsg{}); });
}

void BM_AppendedAt(benchmark::State& state) {
  const int64_t count = state.range(0);
  auto m = clientOf(count);
  press(*m, "ctrl+f");
  benchmark::DoNotOptimize(m->View());
  int64_t next = count + 2;
  // Decoded untimed, as the wait that receives an event decodes it off the loop.
  std::optional<tui::eventMsg> event;
  measure(
      state, *m, [&] { event = bench::appendedEvent(panelNode(next++)); }, [&] { m->Update(std::move(*event)); });
}

void BM_SearchKeyAt(benchmark::State& state) {
  auto m = clientOf(state.range(0));
  press(*m, "ctrl+f");
  for (const char* key : {"l", "e", "x"}) press(*m, key);
  benchmark::DoNotOptimize(m->View());
  measure(state, *m, [] {}, [&] {
    press(*m, "e");
    benchmark::DoNotOptimize(m->View());
    press(*m, "backspace");
  });
}

// The first opening and the first search key of a client, once each.
void BM_FirstOpenAndSearchAt(benchmark::State& state) {
  double open = 0, search = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto m = clientOf(state.range(0));
    state.ResumeTiming();
    auto start = Clock::now();
    press(*m, "ctrl+f");
    benchmark::DoNotOptimize(m->View());
    open += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    start = Clock::now();
    press(*m, "l");
    benchmark::DoNotOptimize(m->View());
    search += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  state.counters["open_ms"] = open / static_cast<double>(state.iterations());
  state.counters["search_ms"] = search / static_cast<double>(state.iterations());
}

BENCHMARK(BM_OpenAt)->Arg(100)->Arg(5000)->UseManualTime();
BENCHMARK(BM_TickAt)->Arg(100)->Arg(5000)->UseManualTime();
BENCHMARK(BM_AppendedAt)->Arg(100)->Arg(5000)->UseManualTime();
BENCHMARK(BM_SearchKeyAt)->Arg(100)->Arg(5000)->UseManualTime();
BENCHMARK(BM_FirstOpenAndSearchAt)->Arg(100)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  for (const auto& [what, run] : {std::pair{"opened", "BM_OpenAt"}, std::pair{"spinner tick", "BM_TickAt"},
                                  std::pair{"node.appended", "BM_AppendedAt"},
                                  std::pair{"search key typed and erased", "BM_SearchKeyAt"}}) {
    const std::string shortRun = std::string(run) + "/100/manual_time";
    const std::string longRun = std::string(run) + "/5000/manual_time";
    goals.timeRatioAtMost(std::string("activity panel ") + what + " to the next frame, 5,000 / 100 nodes", longRun,
                          shortRun, 1.5);
    for (const auto& [nodes, name] : {std::pair{"100", shortRun}, std::pair{"5,000", longRun}}) {
      const auto equal = goals.counter(name, "equal");
      goals.holds(std::string("activity panel ") + what + " frame at " + nodes + " nodes equal to a fresh client's",
                  equal ? std::optional<bool>(*equal == 1) : std::nullopt);
    }
  }
  for (const char* nodes : {"100", "5000"}) {
    const std::string run = std::string("BM_FirstOpenAndSearchAt/") + nodes + "/iterations:3";
    if (const auto open = goals.counter(run, "open_ms")) {
      std::printf("activity panel at %s nodes: first opening %.1f ms, first search key %.1f ms\n", nodes, *open,
                  *goals.counter(run, "search_ms"));
    }
  }
}
