// One huge reply arriving in a client that follows the end: a message of
// 1,000,000 short lines draws its first frame (the event's Update, then
// View) within 16 ms, and the rest of it renders in slices between
// messages, none longer than 8 ms. The frame once everything is rendered
// must equal the one a client that renders the nodes from nothing gives.
// Printed beside them: what rendering the whole message at once costs, the
// way a render without pieces would before its first frame. The exit
// status is non-zero when a goal is missed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "support/conversation.h"
#include "support/goals.h"
#include "tui/kit/palette.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/model.h"
#include "tui/timeline/markdown.h"

namespace {

using namespace ozmira;
using Clock = std::chrono::steady_clock;

constexpr int kLines = 1000000;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const std::string& hugeText() {
  static const std::string text = [] {
    std::string out;
    for (int i = 0; i < kLines; ++i) out += "line " + std::to_string(i) + " of the build log\n";
    return out;
  }();
  return text;
}

protocol::Node hugeMessage(int64_t sequence) {
  protocol::Node n = bench::conversationNode(sequence);
  n.NodeType = "transmission";
  n.Content = base::json::Object{{"text", hugeText()}};
  return n;
}

bool sameAsFresh(tui::Model& m) {
  auto fresh = bench::clientWith(m.nodes["c"].list());
  while (fresh->timelineCache.pending()) tui::renderTimelineSlice(*fresh, Clock::time_point::max());
  fresh->status = m.status;
  return m.View() == fresh->View();
}

void BM_HugeMessageArrives(benchmark::State& state) {
  double longestSlice = 0;
  bool equal = true;
  for (auto _ : state) {
    state.PauseTiming();
    auto m = bench::clientWith(bench::conversation(100));
    tui::eventMsg event = bench::appendedEvent(hugeMessage(101));
    state.ResumeTiming();
    const auto start = Clock::now();
    // Moved in, as the program's loop hands over every message.
    m->Update(std::move(event));
    benchmark::DoNotOptimize(m->View());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.PauseTiming();
    while (m->timelineCache.pending()) {
      const auto slice = Clock::now();
      m->Update(tui::timelineSliceMsg{});
      longestSlice = std::max(longestSlice, millisSince(slice));
    }
    equal = equal && sameAsFresh(*m);
    state.ResumeTiming();
  }
  state.counters["longest_slice_ms"] = longestSlice;
  state.counters["equal"] = equal;
}

void BM_HugeMessageRenderedWhole(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tui::renderMarkdownLines(hugeText(), 118, tui::colorText));
}

BENCHMARK(BM_HugeMessageArrives)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeMessageRenderedWhole)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  const std::string run = "BM_HugeMessageArrives/iterations:3/manual_time";
  const auto nanos = goals.nanos(run);
  goals.atMost("a 1,000,000-line message, first frame (ms)", nanos ? std::optional<double>(*nanos / 1e6) : std::nullopt,
               16);
  goals.atMost("a 1,000,000-line message, longest slice after it (ms)", goals.counter(run, "longest_slice_ms"), 8);
  const auto equal = goals.counter(run, "equal");
  goals.holds("a 1,000,000-line message, the frame once rendered equal to a fresh client's",
              equal ? std::optional<bool>(*equal == 1) : std::nullopt);
  if (const auto whole = goals.nanos("BM_HugeMessageRenderedWhole/iterations:1")) {
    std::printf("the same message rendered whole at once: %.0f ms\n", *whole / 1e6);
  }
}
