// Units that grow while the agent works: a group of tool calls whose last
// call still runs, and a run of thinking. Each is handled up to the next
// frame's text (Update, then View) by a client of 130x40 holding a short
// conversation and then the unit, with 1,000 members against 10 in the
// same run:
// - a spinner tick with the group closed: the long group at most 1.5 times
//   the short one; with it open, every member's row drawn, the same (the
//   rows are kept and shared, only the running rows' glyphs change);
// - a call appended to the group: at most 3 times (the header counts every
//   member's kept facts); a thought appended to the run: at most 1.5 times.
// Each frame must equal the one a client that renders the same nodes from
// nothing gives. The exit status is non-zero when a goal is missed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/allocator.h"
#include "base/json.h"
#include "support/conversation.h"
#include "support/goals.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/result_messages.h"

namespace {

using namespace ozmira;
using Clock = std::chrono::steady_clock;

// The conversation before the unit: whole turns, then a question.
constexpr int64_t kBefore = 98;
const std::string kGroupKey = "tool-group:explore:tool:g1";

protocol::Node nodeAt(int64_t sequence, std::string type) {
  protocol::Node n;
  n.ID = "node-" + std::to_string(sequence);
  n.ChainID = "c";
  n.Sequence = sequence;
  n.CreatedAt = "2025-01-01T00:00:00Z";
  n.NodeType = std::move(type);
  n.Role = "assistant";
  return n;
}

std::vector<protocol::Node> conversationAsking() {
  auto nodes = bench::conversation(kBefore);
  protocol::Node question = nodeAt(kBefore + 1, "perception");
  question.Role = "user";
  question.Content.set("text", "Run the tests of every package, one by one.");
  nodes.push_back(std::move(question));
  return nodes;
}

protocol::Node callOf(int64_t sequence, int member) {
  protocol::Node n = nodeAt(sequence, "tool_call");
  n.Content.set("tool_name", "bash");
  n.Content.set("call_id", "g" + std::to_string(member));
  n.Content.set("args", base::json::Object{{"command", "go test ./pkg" + std::to_string(member) + "/..."}});
  return n;
}

protocol::Node resultOf(int64_t sequence, int member) {
  protocol::Node n = nodeAt(sequence, "tool_result");
  n.Content.set("tool_name", "bash");
  n.Content.set("call_id", "g" + std::to_string(member));
  n.Content.set("output", "ok  pkg" + std::to_string(member) + "  0.41s\nPASS");
  return n;
}

protocol::Node thoughtOf(int64_t sequence, int member) {
  protocol::Node n = nodeAt(sequence, "thinking");
  n.Content.set("text", "Step " + std::to_string(member) +
                      ": the lexer drops **positions** when it folds whitespace;\nread `lex` next.");
  return n;
}

// The conversation, then a group of `members` calls, each answered but
// the last, which runs.
std::vector<protocol::Node> withGroup(int members) {
  auto nodes = conversationAsking();
  int64_t next = kBefore + 2;
  for (int i = 1; i <= members; ++i) {
    nodes.push_back(callOf(next++, i));
    if (i < members) nodes.push_back(resultOf(next++, i));
  }
  return nodes;
}

// The conversation, then a run of `members` thoughts.
std::vector<protocol::Node> withThoughts(int members) {
  auto nodes = conversationAsking();
  for (int i = 1; i <= members; ++i) nodes.push_back(thoughtOf(kBefore + 1 + i, i));
  return nodes;
}

std::unique_ptr<tui::Model> working(const std::vector<protocol::Node>& nodes, bool open) {
  auto m = bench::clientWith(nodes);
  m->working["c"] = true;
  if (open) m->toolExpanded[kGroupKey] = true;
  tui::refreshViewport(*m);
  benchmark::DoNotOptimize(m->View());
  return m;
}

// Whether the client's frame is the one a client given the same nodes from
// nothing draws.
bool sameAsFresh(tui::Model& m) {
  auto fresh = bench::clientWith(m.nodes["c"].list());
  fresh->spinnerFrame = m.spinnerFrame;
  fresh->working = m.working;
  fresh->toolExpanded = m.toolExpanded;
  fresh->status = m.status;
  tui::refreshViewport(*fresh);
  return m.View() == fresh->View();
}

void tickGroupOf(benchmark::State& state, int members, bool open) {
  auto m = working(withGroup(members), open);
  std::string frame;
  for (auto _ : state) {
    const auto start = Clock::now();
    m->Update(tui::spinnerTickMsg{});
    frame = m->View();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["equal"] = frame == m->View() && sameAsFresh(*m);
}

// One node appended to a unit of `members`; each iteration starts from a
// client built afresh, so the unit is as long for every append.
void appendTo(benchmark::State& state, const std::vector<protocol::Node>& nodes, const protocol::Node& appended) {
  std::unique_ptr<tui::Model> m;
  std::string frame;
  for (auto _ : state) {
    {
      // The last client's small blocks merged as they are freed, not by
      // the measured append's first large allocation.
      const base::freeingInBulk inBulk;
      m.reset();
    }
    m = working(nodes, false);
    tui::eventMsg event = bench::appendedEvent(appended);
    const auto start = Clock::now();
    m->Update(std::move(event));
    frame = m->View();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["equal"] = frame == m->View() && sameAsFresh(*m);
}

void appendCallTo(benchmark::State& state, int members) {
  // A group of finished calls, joined by one more that runs.
  auto nodes = withGroup(members + 1);
  nodes.pop_back();
  appendTo(state, nodes, callOf(nodes.back().Sequence + 1, members + 1));
}

void appendThoughtTo(benchmark::State& state, int members) {
  const auto nodes = withThoughts(members);
  appendTo(state, nodes, thoughtOf(nodes.back().Sequence + 1, members + 1));
}

void BM_TickClosedGroupOf10(benchmark::State& state) { tickGroupOf(state, 10, false); }
void BM_TickClosedGroupOf1000(benchmark::State& state) { tickGroupOf(state, 1000, false); }
void BM_TickOpenGroupOf10(benchmark::State& state) { tickGroupOf(state, 10, true); }
void BM_TickOpenGroupOf1000(benchmark::State& state) { tickGroupOf(state, 1000, true); }
void BM_CallAppendedToGroupOf10(benchmark::State& state) { appendCallTo(state, 10); }
void BM_CallAppendedToGroupOf1000(benchmark::State& state) { appendCallTo(state, 1000); }
void BM_ThoughtAppendedToRunOf10(benchmark::State& state) { appendThoughtTo(state, 10); }
void BM_ThoughtAppendedToRunOf1000(benchmark::State& state) { appendThoughtTo(state, 1000); }

BENCHMARK(BM_TickClosedGroupOf10)->UseManualTime();
BENCHMARK(BM_TickClosedGroupOf1000)->UseManualTime();
BENCHMARK(BM_TickOpenGroupOf10)->UseManualTime();
BENCHMARK(BM_TickOpenGroupOf1000)->UseManualTime();
BENCHMARK(BM_CallAppendedToGroupOf10)->UseManualTime()->Iterations(40);
BENCHMARK(BM_CallAppendedToGroupOf1000)->UseManualTime()->Iterations(40);
BENCHMARK(BM_ThoughtAppendedToRunOf10)->UseManualTime()->Iterations(40);
BENCHMARK(BM_ThoughtAppendedToRunOf1000)->UseManualTime()->Iterations(40);

void longAgainstShort(bench::Goals& goals, const std::string& what, const std::string& shortRun,
                      const std::string& longRun, double limit) {
  goals.timeRatioAtMost(what + " to the next frame, 1,000 / 10 members", longRun + "/manual_time",
                        shortRun + "/manual_time", limit);
  for (const auto& [members, run] : {std::pair{"10", shortRun}, std::pair{"1,000", longRun}}) {
    const auto equal = goals.counter(run + "/manual_time", "equal");
    goals.holds(what + " frame at " + members + " members equal to a full rebuild",
                equal ? std::optional<bool>(*equal == 1) : std::nullopt);
  }
}

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  longAgainstShort(goals, "spinner tick, group closed", "BM_TickClosedGroupOf10", "BM_TickClosedGroupOf1000", 1.5);
  longAgainstShort(goals, "spinner tick, group open", "BM_TickOpenGroupOf10", "BM_TickOpenGroupOf1000", 1.5);
  longAgainstShort(goals, "call appended to a group", "BM_CallAppendedToGroupOf10/iterations:40",
                   "BM_CallAppendedToGroupOf1000/iterations:40", 3.0);
  longAgainstShort(goals, "thought appended to a run", "BM_ThoughtAppendedToRunOf10/iterations:40",
                   "BM_ThoughtAppendedToRunOf1000/iterations:40", 1.5);
}
