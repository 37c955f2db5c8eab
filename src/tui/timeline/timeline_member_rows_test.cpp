#include "tui/timeline/timeline_member_rows.h"

#include <random>

#include <gtest/gtest.h>

#include "text/escape.h"
#include "tui/kit/palette.h"
#include "tui/state/node_list.h"
#include "tui/timeline/timeline.h"
#include "tui/timeline/timeline_cache.h"
#include "tui/timeline/timeline_test_support.h"

namespace ozmira::tui {
namespace {

using namespace timeline_testing;

// Groups and runs of thoughts grown member by member, with results coming
// in for running calls, spinner frames (and glyphs that cannot take a
// frame's place), expansions and focus moves among the keys on screen,
// older nodes put in front and width changes now and then. After each step
// the cache gives what a full render gives.
TEST(TimelineMemberRows, GrowingUnitsGiveWhatAFullRenderGives) {
  std::mt19937 random(7);
  auto some = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> tools = {"bash", "read_file", "bash", "edit_file", "write_file", "grep"};
  const std::vector<std::string> glyphs = {"⠋", "⠙", "⠹", "", "*", "中"};
  const std::vector<std::string> thoughts = {"short", "a **bold** thought that is long enough to wrap at the width",
                                             "two\nlines", "- a\n- list"};
  for (int round = 0; round < 6; ++round) {
    nodeList list;
    timelineRenderCache cache;
    int width = 40 + some(40);
    std::map<std::string, bool> expanded;
    std::string focus;
    std::string glyph = "⠋";
    std::vector<std::pair<std::string, std::string>> running;  // tool and call id
    std::vector<timelineHit> lastHits;
    int calls = 0;
    for (int step = 0; step < 250; ++step) {
      const int64_t next = list.maxSequence() + 1;
      switch (some(20)) {
        case 0:
        case 1:
        case 2:
        case 3: {  // a call joining the last group, or starting one
          const std::string tool = tools[static_cast<size_t>(some(static_cast<int>(tools.size())))];
          const std::string id = "c" + std::to_string(++calls);
          list.appendNode(call(tool, id, {{"command", "make " + id}, {"path", "/src/" + id + ".go"},
                                          {"old_text", "a"}, {"new_text", "b"}, {"content", "x\ny"}},
                               next));
          running.emplace_back(tool, id);
          break;
        }
        case 4:
        case 5:  // a result for a running call
          if (!running.empty()) {
            const size_t at = static_cast<size_t>(some(static_cast<int>(running.size())));
            list.appendNode(result(running[at].first, running[at].second, "out\nput", next, some(4) == 0));
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(at));
          }
          break;
        case 6:  // a result without a call
          list.appendNode(result("bash", "", "lone", next));
          break;
        case 7:
          list.appendNode(commandDone("npm test", next, {{"exit_code", static_cast<double>(some(2))}}));
          break;
        case 8:
        case 9:
        case 10:
          list.appendNode(message("thinking", thoughts[static_cast<size_t>(some(4))], next));
          break;
        case 11:
          if (some(3) == 0) list.appendNode(message("transmission", "done for now", next));
          break;
        case 12:
        case 13:  // a tick
          glyph = glyphs[static_cast<size_t>(some(static_cast<int>(glyphs.size())))];
          break;
        case 14:
        case 15:  // a toggle of a key on screen, which becomes the focus
          if (!lastHits.empty()) {
            focus = lastHits[static_cast<size_t>(some(static_cast<int>(lastHits.size())))].Key;
            expanded[focus] = !expanded[focus];
          }
          break;
        case 16:  // the focus moves
          focus = lastHits.empty() || some(4) == 0
                      ? std::string()
                      : lastHits[static_cast<size_t>(some(static_cast<int>(lastHits.size())))].Key;
          break;
        case 17:  // older nodes in front
          if (!list.empty() && some(4) == 0) {
            const int64_t oldest = list.front().Sequence;
            list.mergeNodes({message("thinking", "earlier", oldest - 2), call("bash", "old" + std::to_string(step), {}, oldest - 1)});
          }
          break;
        case 18:
          if (some(5) == 0) width = 30 + some(60);
          break;
        default:  // a tick with the next frame
          glyph = std::string(spinnerFrames[static_cast<size_t>(step) % spinnerFrames.size()]);
      }
      auto doc = cache.render(list.list(), list.stamps(), width, expanded, focus, glyph, timelineViewFull);
      const timelineRender full = renderTimelineStateMode(list.list(), width, expanded, focus, glyph, timelineViewFull);
      ASSERT_EQ(textOf(*doc), full.text) << "round " << round << " step " << step;
      ASSERT_EQ(doc->hits(), full.hits) << "round " << round << " step " << step;
      lastHits = full.hits;
    }
  }
}

// A run of thoughts in the compact view grows the same way.
TEST(TimelineMemberRows, ThoughtsOfTheCompactViewGrowAsAFullRender) {
  nodeList list;
  timelineRenderCache cache;
  list.appendNode(message("perception", "why?", 1));
  for (int64_t s = 2; s < 40; ++s) {
    list.appendNode(message("thinking", s % 3 ? "step **" + std::to_string(s) + "**" : "a\nb", s));
    auto doc = cache.render(list.list(), list.stamps(), 50, {}, "", "⠋", timelineViewCompact);
    ASSERT_EQ(textOf(*doc), renderTimelineStateMode(list.list(), 50, {}, "", "⠋", timelineViewCompact).text) << s;
  }
}

// The members of an open group keep their rows through a tick: only the
// glyphs of the running rows change, in the header, the row and its
// waiting line.
TEST(TimelineMemberRows, ATickChangesOnlyTheRunningGlyphs) {
  const std::vector<protocol::Node> nodes{call("bash", "a", {{"command", "make"}}, 1), result("bash", "a", "ok", 2),
                                          call("bash", "b", {{"command", "make check"}}, 3)};
  timelineUnitPlan plan;
  timelineInterner interner;
  std::vector<timelineNodeFacts> facts;
  for (const auto& n : nodes) facts.push_back(timelineFactsOf(n, interner));
  planTimelineUnits(facts, nullptr, interner.size(), plan);
  ASSERT_EQ(plan.units.size(), 1u);
  ASSERT_TRUE(timelineMemberRows::drawsByMember(plan.units[0]));
  const std::vector<uint64_t> stamps{1, 2, 3};
  const std::map<std::string, bool> expanded{{"tool-group:explore:tool:a", true}, {"tool:b", true}};
  const auto first = timelineMemberRows::render(plan, plan.units[0], nodes, stamps, 60, expanded, "", "⠋", nullptr,
                                                nullptr, {});
  const auto next = timelineMemberRows::render(plan, plan.units[0], nodes, stamps, 60, expanded, "", "⠙",
                                               first.rows.get(), &first.lines, {});
  std::vector<std::string> changed;
  ASSERT_EQ(first.lines.lines.size(), next.lines.lines.size());
  for (size_t i = 0; i < next.lines.lines.size(); ++i) {
    if (first.lines.lines[i] != next.lines.lines[i]) changed.push_back(text::strip(next.lines.lines[i]));
  }
  EXPECT_EQ(changed, (std::vector<std::string>{"│ ⠙  TERMINAL ×2   ▾ group", "  │ ⠙  TERMINAL   make check   ▾ running",
                                               "    │ ⠙ waiting for result..."}));
  const timelineUnit unit = materializeTimelineUnit(plan, plan.units[0], nodes);
  const timelineLines fresh = renderTimelineUnit(unit, 60, expanded, "", "⠙");
  std::vector<std::string> drawn;
  for (size_t i = 0; i < next.lines.lines.size(); ++i) drawn.emplace_back(next.lines.lines[i]);
  EXPECT_EQ(drawn, fresh.lines);
  EXPECT_EQ(next.lines.hits, fresh.hits);
}

}  // namespace
}  // namespace ozmira::tui
