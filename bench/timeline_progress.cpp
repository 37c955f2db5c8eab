// What must be rendered again as a whole at 100,000 nodes (a width change,
// the view toggle) draws its first frame at once and renders the rest in
// slices between messages: the first frame (Update, then View) may take at
// most 16 ms and no slice after it more than 8 ms. A key typed while the
// rest waits may cost at most 1.2 times the same key on a client with
// nothing waiting. Each frame, and the screen once everything is
// rendered, must equal the one a client that renders the nodes from
// nothing gives. Also printed: the resident memory of a client holding the
// 100,000 nodes, decoded from their JSON as it receives them, beside their
// raw JSON size, at most four times it. The exit
// status is non-zero when a goal is missed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "base/allocator.h"
#include "base/json.h"
#include "support/conversation.h"
#include "support/goals.h"
#include "term/key.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/model.h"

namespace {

using namespace ozmira;
using Clock = std::chrono::steady_clock;

constexpr int64_t kNodes = 100000;
constexpr int kHeight = 40;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const std::vector<protocol::Node>& nodes() {
  static const auto all = bench::conversation(kNodes);
  return all;
}

// Whether the client's screen is that of a client given the same nodes,
// size, view and offset from nothing, rendered whole.
bool sameAsFresh(tui::Model& m) {
  auto fresh = bench::clientWith(m.nodes["c"].list());
  fresh->Update(term::WindowSizeMsg{static_cast<int>(m.width), static_cast<int>(m.height)});
  fresh->timelineView = m.timelineView;
  fresh->followTail = m.followTail;
  tui::refreshViewport(*fresh);
  while (fresh->timelineCache.pending()) tui::renderTimelineSlice(*fresh, Clock::time_point::max());
  // Following, each is at its own end: lines not yet rendered above count
  // as estimates in `m`.
  if (!m.followTail) fresh->viewport.setYOffset(m.viewport.yOffset());
  fresh->status = m.status;
  const bool same = m.View() == fresh->View();
  // The fresh client's millions of small blocks are merged as they are
  // freed, here, not by the allocator in the measured slice that follows.
  const base::freeingInBulk inBulk;
  fresh.reset();
  return same;
}

// The slices the program would run after `change`, until nothing waits:
// the longest one in milliseconds.
double renderTheRest(tui::Model& m) {
  double longest = 0;
  while (m.timelineCache.pending()) {
    const auto start = Clock::now();
    m.Update(tui::timelineSliceMsg{});
    longest = std::max(longest, millisSince(start));
  }
  return longest;
}

// `change` applied to a client holding 100,000 nodes, to its first frame,
// then the rest rendered in slices.
template <typename Change>
void progressive(benchmark::State& state, Change change) {
  auto m = bench::clientWith(nodes());
  double longestSlice = 0;
  bool equal = true;
  int round = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    change(*m, round++);
    benchmark::DoNotOptimize(m->View());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    equal = equal && sameAsFresh(*m);
    longestSlice = std::max(longestSlice, renderTheRest(*m));
    equal = equal && sameAsFresh(*m);
  }
  state.counters["longest_slice_ms"] = longestSlice;
  state.counters["equal"] = equal;
}

void BM_WidthChangeAt100000(benchmark::State& state) {
  progressive(state, [](tui::Model& m, int round) { m.Update(term::WindowSizeMsg{round % 2 ? 130 : 120, kHeight}); });
}

void BM_ViewToggleAt100000(benchmark::State& state) {
  progressive(state, [](tui::Model& m, int) { m.Update(term::makeKey("ctrl+t")); });
}

// One typed key to its frame, with the timeline's rest waiting after a
// width change or with nothing waiting.
void typedKey(benchmark::State& state, bool afterWidthChange) {
  auto m = bench::clientWith(nodes());
  if (afterWidthChange) m->Update(term::WindowSizeMsg{120, kHeight});
  for (auto _ : state) {
    const auto start = Clock::now();
    m->Update(term::makeKey("x"));
    benchmark::DoNotOptimize(m->View());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (m->input.value().size() > 200) m->input.reset();
  }
  state.counters["waiting"] = m->timelineCache.pending();
}

void BM_KeyAt100000(benchmark::State& state) { typedKey(state, false); }
void BM_KeyAfterWidthChangeAt100000(benchmark::State& state) { typedKey(state, true); }

long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Registered first, so it runs before the others have grown the heap.
void BM_MemoryOf100000Nodes(benchmark::State& state) {
  size_t rawJson = 0;
  for (const auto& n : nodes()) rawJson += base::json::encode(n).size() + 1;
  long held = 0;
  for (auto _ : state) {
    const long before = residentBytes();
    auto holder = bench::clientWith(bench::decodedCopy(nodes()));
    held = residentBytes() - before;
  }
  state.counters["raw_json_MiB"] = rawJson / 1048576.0;
  state.counters["held_MiB"] = held / 1048576.0;
}

BENCHMARK(BM_MemoryOf100000Nodes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidthChangeAt100000)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewToggleAt100000)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyAt100000)->UseManualTime()->Repetitions(3);
BENCHMARK(BM_KeyAfterWidthChangeAt100000)->UseManualTime()->Repetitions(3);

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  const std::string memory = "BM_MemoryOf100000Nodes/iterations:1";
  if (const auto held = goals.counter(memory, "held_MiB")) {
    const double raw = *goals.counter(memory, "raw_json_MiB");
    std::printf("100,000 nodes: raw JSON %.1f MiB; the client holding them (store and rendered timeline) %.1f MiB\n",
                raw, *held);
    goals.atMost("client memory over the nodes' raw JSON at 100,000 nodes", *held / raw, 4.0);
  }
  for (const auto& [what, run] : {std::pair{"width change", "BM_WidthChangeAt100000/iterations:4/manual_time"},
                                  std::pair{"view toggle", "BM_ViewToggleAt100000/iterations:4/manual_time"}}) {
    const auto nanos = goals.nanos(run);
    goals.atMost(std::string(what) + " at 100,000 nodes, first frame (ms)",
                 nanos ? std::optional<double>(*nanos / 1e6) : std::nullopt, 16);
    goals.atMost(std::string(what) + " at 100,000 nodes, longest slice after it (ms)",
                 goals.counter(run, "longest_slice_ms"), 8);
    const auto equal = goals.counter(run, "equal");
    goals.holds(std::string(what) + " frames equal to a full rebuild",
                equal ? std::optional<bool>(*equal == 1) : std::nullopt);
  }
  const std::string keyAfterChange = "BM_KeyAfterWidthChangeAt100000/repeats:3/manual_time";
  goals.timeRatioAtMost("a key while the rest of a width change waits, over the same key, 100,000 nodes",
                        keyAfterChange, "BM_KeyAt100000/repeats:3/manual_time", 1.2);
  const auto waiting = goals.counter(keyAfterChange, "waiting");
  goals.holds("the rest still waiting after the keys", waiting ? std::optional<bool>(*waiting == 1) : std::nullopt);
}
