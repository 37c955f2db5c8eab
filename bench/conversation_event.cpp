// One pushed "node.appended" for the chain in view, handled up to the next
// frame's text (Update, then View), for a chain of 10,000 stored nodes
// against a chain of 100 in the same run: the long chain may cost at most
// twice the short one. The chains hold every kind of entry: messages,
// thinking, tool calls with their results, system events and summaries, so
// the appended nodes pair with earlier calls. The
// same for one spinner tick while the chain's last tool runs, and for a
// burst of node.appended events handled one after another with one frame
// drawn after them, as the program loop draws at most one per frame
// interval: into the chain in view, and into a chain of the same session
// not on screen, whose nodes are only stored and counted as unread. Each
// frame must equal the one a client that renders the same nodes from
// nothing gives. Also printed: the resident memory of a client holding the
// 10,000-node chain, decoded from its JSON, beside the nodes' raw JSON
// size. The exit status is non-zero when a goal is missed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "support/conversation.h"
#include "support/goals.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/result_messages.h"

namespace {

using namespace ozmira;
using Clock = std::chrono::steady_clock;

constexpr int kBurst = 100;

// Whether the client's frame is the one a client given the same nodes from
// nothing draws, spinner frame, working marks, unread counts and status
// line included.
bool sameAsFresh(tui::Model& m) {
  auto fresh = bench::clientWith(m.nodes["c"].list(), m.nodes["d"].list());
  fresh->spinnerFrame = m.spinnerFrame;
  fresh->working = m.working;
  fresh->unread = m.unread;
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
    tui::eventMsg event = bench::appendedEvent(bench::conversationNode(next++));
    const auto start = Clock::now();
    m->Update(std::move(event));
    frame = m->View();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["equal"] = frame == m->View() && sameAsFresh(*m);
}

// A burst of kBurst events for chain "c" (in view) or "d" (not on screen)
// holding `stored` nodes, followed by one frame; the other chain holds 100
// nodes. Each burst goes to a client built afresh, so the chain is as long
// for every burst.
void burstInto(benchmark::State& state, const std::string& chainID, int64_t stored) {
  const bool inView = chainID == "c";
  const auto atLength = bench::conversation(stored);
  const auto other = bench::conversation(100);
  std::vector<tui::eventMsg> events;
  for (int64_t next = stored + 1; next <= stored + kBurst; ++next) {
    events.push_back(bench::appendedEvent(inView ? bench::conversationNode(next) : bench::besideNode(next)));
  }
  std::unique_ptr<tui::Model> m;
  std::string frame;
  for (auto _ : state) {
    m = inView ? bench::clientWith(atLength, other) : bench::clientWith(other, atLength);
    auto burst = events;
    const auto start = Clock::now();
    for (auto& event : burst) m->Update(std::move(event));
    frame = m->View();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  // Every node stored once, in order, and the chain not on screen counted
  // as unread.
  const auto& nodes = m->nodes[chainID].list();
  bool inOrder = static_cast<int64_t>(nodes.size()) == stored + kBurst;
  for (size_t i = 0; inOrder && i < nodes.size(); ++i) inOrder = nodes[i].Sequence == static_cast<int64_t>(i) + 1;
  const bool counted = inView || m->unread["d"] > 0;
  state.counters["equal"] = inOrder && counted && frame == m->View() && sameAsFresh(*m);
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
    auto holder = bench::clientWith(bench::decodedCopy(nodes));
    held = residentBytes() - before;
  }
  state.counters["raw_json_MiB"] = rawJson / 1048576.0;
  state.counters["held_MiB"] = held / 1048576.0;
}

void BM_NodeAppendedTo100(benchmark::State& state) { appendToChainOf(state, 100); }
void BM_NodeAppendedTo10000(benchmark::State& state) { appendToChainOf(state, 10000); }
void BM_BurstInViewAt100(benchmark::State& state) { burstInto(state, "c", 100); }
void BM_BurstInViewAt10000(benchmark::State& state) { burstInto(state, "c", 10000); }
void BM_BurstNotOnScreenAt100(benchmark::State& state) { burstInto(state, "d", 100); }
void BM_BurstNotOnScreenAt10000(benchmark::State& state) { burstInto(state, "d", 10000); }
void BM_SpinnerTickAt100(benchmark::State& state) { tickChainOf(state, 100); }
void BM_SpinnerTickAt10000(benchmark::State& state) { tickChainOf(state, 10000); }

BENCHMARK(BM_MemoryOf10000Nodes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeAppendedTo100)->UseManualTime();
BENCHMARK(BM_NodeAppendedTo10000)->UseManualTime();
BENCHMARK(BM_BurstInViewAt100)->UseManualTime()->Iterations(30);
BENCHMARK(BM_BurstInViewAt10000)->UseManualTime()->Iterations(30);
BENCHMARK(BM_BurstNotOnScreenAt100)->UseManualTime()->Iterations(30);
BENCHMARK(BM_BurstNotOnScreenAt10000)->UseManualTime()->Iterations(30);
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
  for (const auto& [what, run] :
       {std::pair{"in view", "BM_BurstInView"}, std::pair{"not on screen", "BM_BurstNotOnScreen"}}) {
    const std::string shortRun = std::string(run) + "At100/iterations:30";
    const std::string longRun = std::string(run) + "At10000/iterations:30";
    for (const auto& [nodes, name] : {std::pair{"100", shortRun}, std::pair{"10,000", longRun}}) {
      if (const auto nanos = goals.nanos(name + "/manual_time")) {
        std::printf("burst %s at %s nodes: %.1f us per node.appended\n", what, nodes, *nanos / kBurst / 1000);
      }
    }
    longAgainstShort(goals, (std::string("burst of node.appended ") + what).c_str(), shortRun, longRun);
  }
}
