// One pushed "node.appended" for the chain in view, handled up to the next
// frame's text (Update, then View), for a chain of 10,000 stored nodes
// against a chain of 100 in the same run: the long chain may cost at most
// twice the short one. The chains hold every kind of entry: messages,
// thinking, tool calls with their results, system events and summaries, so
// the appended nodes pair with earlier calls. The
// same for one spinner tick while the chain's last tool runs. Each frame
// must equal the one a client that renders the same nodes from nothing
// gives. Also printed: the resident memory of a client holding the
// 10,000-node chain beside the nodes' raw JSON size. The exit status is
// non-zero when a goal is missed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "base/json.h"
#include "support/conversation.h"
#include "support/goals.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/result_messages.h"

namespace {

using namespace ozmira;
using Clock = std::chrono::steady_clock;

tui::eventMsg appendedEvent(int64_t sequence) {
  tui::eventMsg event;
  event.Event = "node.appended";
  event.Data = *base::json::parse(base::json::encode(bench::conversationNode(sequence)));
  base::json::numbersThroughDouble(event.Data);
  event.source = bench::idleTransport();
  return event;
}

// Whether the client's frame is the one a client given the same nodes from
// nothing draws, spinner frame, working marks and status line included.
bool sameAsFresh(tui::Model& m) {
  auto fresh = bench::clientWith(m.nodes["c"].list());
  fresh->spinnerFrame = m.spinnerFrame;
  fresh->working = m.working;
  // Events of sub-agents say so in the status line; the frames compare the
  // rest.
  fresh->status = m.status;
  tui::refreshViewport(*fresh);
  return m.View() == fresh->View();
}

void appendToChainOf(benchmark::State& state, int64_t stored) {
  auto m = bench::clientWith(bench::conversation(stored));
  int64_t next = stored + 1;
  std::string frame;
  for (auto _ : state) {
    tui::eventMsg event = appendedEvent(next++);
    const auto start = Clock::now();
    m->Update(std::move(event));
    frame = m->View();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["equal"] = frame == m->View() && sameAsFresh(*m);
}

// A chain whose last node is a call still running, ticked.
void tickChainOf(benchmark::State& state, int64_t stored) {
  auto nodes = bench::conversation(stored);
  nodes.push_back(bench::conversationNode(stored + 1));
  nodes.back().NodeType = "tool_call";
  nodes.back().Content = {{"tool_name", "bash"}, {"call_id", "running"}, {"args", base::json::Object{{"command", "make"}}}};
  auto m = bench::clientWith(nodes);
  m->working["c"] = true;
  std::string frame;
  for (auto _ : state) {
    const auto start = Clock::now();
    m->Update(tui::spinnerTickMsg{});
    frame = m->View();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["equal"] = sameAsFresh(*m);
}

// Resident memory in bytes.
long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Registered first, so it runs before the others have grown the heap.
void BM_MemoryOf10000Nodes(benchmark::State& state) {
  const auto nodes = bench::conversation(10000);
  size_t rawJson = 0;
  for (const auto& n : nodes) rawJson += base::json::encode(n).size() + 1;
  long held = 0;
  for (auto _ : state) {
    const long before = residentBytes();
    auto holder = bench::clientWith(nodes);
    held = residentBytes() - before;
  }
  state.counters["raw_json_MiB"] = rawJson / 1048576.0;
  state.counters["held_MiB"] = held / 1048576.0;
}

void BM_NodeAppendedTo100(benchmark::State& state) { appendToChainOf(state, 100); }
void BM_NodeAppendedTo10000(benchmark::State& state) { appendToChainOf(state, 10000); }
void BM_SpinnerTickAt100(benchmark::State& state) { tickChainOf(state, 100); }
void BM_SpinnerTickAt10000(benchmark::State& state) { tickChainOf(state, 10000); }

BENCHMARK(BM_MemoryOf10000Nodes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeAppendedTo100)->UseManualTime();
BENCHMARK(BM_NodeAppendedTo10000)->UseManualTime();
BENCHMARK(BM_SpinnerTickAt100)->UseManualTime();
BENCHMARK(BM_SpinnerTickAt10000)->UseManualTime();

// The ratio of the long chain's time over the short one's, and whether
// both frames equal a full rebuild.
void longAgainstShort(bench::Goals& goals, const char* what, const std::string& shortRun,
                      const std::string& longRun) {
  goals.timeRatioAtMost(std::string(what) + " to the next frame, 10,000 / 100 stored nodes", longRun + "/manual_time",
                        shortRun + "/manual_time", 2.0);
  for (const auto& [nodes, run] : {std::pair{"100", shortRun}, std::pair{"10,000", longRun}}) {
    const auto equal = goals.counter(run + "/manual_time", "equal");
    goals.holds(std::string(what) + " frame at " + nodes + " nodes equal to a full rebuild",
                equal ? std::optional<bool>(*equal == 1) : std::nullopt);
  }
}

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  const std::string memory = "BM_MemoryOf10000Nodes/iterations:1";
  if (const auto held = goals.counter(memory, "held_MiB")) {
    std::printf("10,000 nodes: raw JSON %.1f MiB; the client holding them (store and rendered timeline) %.1f MiB\n",
                *goals.counter(memory, "raw_json_MiB"), *held);
  }
  longAgainstShort(goals, "node.appended", "BM_NodeAppendedTo100", "BM_NodeAppendedTo10000");
  longAgainstShort(goals, "spinner tick", "BM_SpinnerTickAt100", "BM_SpinnerTickAt10000");
}
