// A page of older nodes arriving while the user reads the top of a long
// chain, in the client as a whole: every line that was on screen stays on
// its row, whatever becomes of the hint line above the first node and
// whatever of the timeline still waits to be rendered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/key.h"
#include "text/escape.h"
#include "text/lines.h"
#include "tui/fresh_timeline_test_support.h"
#include "tui/shell/timeline_follow.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/model_test_support.h"
#include "tui/state/node_test_support.h"
#include "tui/state/result_messages.h"
#include "tui/update.h"

namespace ozmira::tui {
namespace {

// Messages from..to of chain "c", each of `rows` lines of text.
std::vector<protocol::Node> messages(int from, int to, int rows) {
  std::vector<protocol::Node> out;
  for (int i = from; i <= to; ++i) {
    std::string text = "message " + std::to_string(i);
    for (int r = 2; r <= rows; ++r) text += "\nrow " + std::to_string(r) + " of message " + std::to_string(i);
    out.push_back(testing_node::node("c", "n" + std::to_string(i), i, "transmission", {{"text", text}}));
  }
  return out;
}

std::vector<std::string> rowsOf(const Model& m) {
  const std::string view = m.viewport.view();
  std::vector<std::string> rows;
  for (auto row : text::splitLines(view)) rows.emplace_back(row);
  return rows;
}

// A page of older nodes arriving while the user reads the top of a chain
// of 500 stored nodes, 102 to 601, whose page was asked for.
struct pageCase {
  const char* name;
  int rows;           // of each message's text
  int older;          // nodes the page brings, up to 101
  bool reachedStart;  // the hint line goes, else it loses its loading form
  bool resized;       // the units wait at a new width when the page comes
  int below;          // lines the view was scrolled down after the request
};

class OlderPageRowsTest : public ::testing::Test {
 protected:
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  // The chain read from its top with a page asked for; the clock stands
  // still, so each slice renders one unit.
  void readWithAPageAsked(const pageCase& c) {
    m = testing_model::newModel(peer.transport());
    m.now = [] { return std::chrono::steady_clock::time_point{}; };
    m.Update(term::WindowSizeMsg{130, 40});
    m.chainID = "c";
    m.nodes["c"].mergeNodes(messages(102, 601, c.rows));
    m.historyOldest["c"] = 102;
    refreshViewport(m);
    while (m.timelineCache.pending()) m.Update(timelineSliceMsg{});
    ASSERT_EQ(testing_model::labels(m.Update(term::makeKey("ctrl+home"))), testing_model::Labels{"loadOlderHistory"});
    if (c.resized) m.Update(term::WindowSizeMsg{110, 40});
    if (c.below > 0) {
      scrollTimelineLines(m, c.below);
      settleTimelineView(m);  // as the loop does after each message
    }
    ASSERT_FALSE(m.followTail);
    ASSERT_EQ(m.timelineCache.pending(), c.resized);
  }

  std::string blankRow() const { return std::string(static_cast<size_t>(m.viewport.width()), ' '); }

  // The screen of a client that renders the same chain from nothing at
  // the same size and offset.
  std::string freshView() const { return testing_timeline::freshTimelineView(m, peer.transport()); }
};

TEST_F(OlderPageRowsTest, EveryLineOnScreenStaysOnItsRow) {
  const pageCase cases[] = {
      {"one-line nodes, not the start", 1, 101, false, false, 0},
      {"one-line nodes to the start", 1, 101, true, false, 0},
      {"multi-line nodes, not the start", 3, 101, false, false, 0},
      {"multi-line nodes to the start", 3, 101, true, false, 0},
      {"one-line nodes, not the start, while slices render", 1, 101, false, true, 0},
      {"one-line nodes to the start while slices render", 1, 101, true, true, 0},
      {"multi-line nodes, not the start, while slices render", 3, 101, false, true, 0},
      {"multi-line nodes to the start while slices render", 3, 101, true, true, 0},
      {"a few nodes to the start while slices render", 1, 10, true, true, 0},
      {"nothing older but the start, below the top", 1, 0, true, false, 3},
      {"nothing older but the start, below the top, while slices render", 3, 0, true, true, 5},
      {"multi-line nodes to the start, below the top", 3, 101, true, false, 3},
      {"one-line nodes, not the start, below the top, while slices render", 1, 101, false, true, 5},
  };
  for (const pageCase& c : cases) {
    SCOPED_TRACE(c.name);
    readWithAPageAsked(c);
    if (HasFatalFailure()) return;
    std::vector<std::string> before = rowsOf(m);
    // At the top the hint line shows first; its row then shows the empty
    // line above the node that was the oldest stored.
    if (c.below == 0) {
      ASSERT_NE(text::strip(before[0]).find("loading earlier history..."), std::string::npos) << before[0];
      before[0] = blankRow();
    }

    m.Update(olderHistoryResultMsg{"c", messages(102 - c.older, 101, c.rows), c.reachedStart, std::nullopt,
                                   peer.transport()});
    ASSERT_EQ(m.historyComplete["c"], c.reachedStart);
    EXPECT_EQ(rowsOf(m), before);
    // The lines above settle while the screen stays as it is.
    for (int i = 0; i < 10000 && m.timelineCache.pending(); ++i) {
      m.Update(timelineSliceMsg{});
      ASSERT_EQ(rowsOf(m), before) << "slice " << i;
    }
    EXPECT_FALSE(m.timelineCache.pending());
    EXPECT_EQ(m.viewport.view(), freshView());
    EXPECT_FALSE(m.followTail);
  }
}

}  // namespace
}  // namespace ozmira::tui
