/*
 * Checks that arrivals, scrolling and refreshes agree on whether the view follows the end of the
 * timeline. The tests drive the scroll and arrival functions on one Model and read followTail,
 * unread, status and the viewport's offset, which these functions share. Scrolling up clears
 * followTail, so later nodes are counted and the offset stays; reaching the end sets it again and
 * drops the count. The scroll tests call viewChain first, because nothing moves until a window
 * size has created the viewport.
 */
#include "tui/shell/timeline_follow.h"

#include <gtest/gtest.h>

#include "term/msg.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/model_test_support.h"
#include "tui/state/node_test_support.h"

namespace ozmira::tui {
namespace {

class TimelineFollowTest : public ::testing::Test {
 protected:
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  // The chain in view with `count` one-line messages (a header and the
  // line) in a viewport of 2 rows: 3 * count - 1 lines.
  void viewChain(int count) {
    m.Update(term::WindowSizeMsg{80, 12});
    m.chainID = "c";
    // Without this the history counts as incomplete and a hint line goes above the text, which
    // would make the totals and end offsets here one larger.
    m.historyComplete["c"] = true;
    for (int i = 1; i <= count; ++i) m.nodes["c"].appendNode(testing_node::node("c", "n" + std::to_string(i), i));
    refreshViewport(m);
  }
};

TEST_F(TimelineFollowTest, ArrivalsCountUnlessTheChainInViewIsFollowed) {
  struct Case {
    const char* name;
    std::string chain;
    bool following;
    int64_t before;
    int64_t after;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"another chain", "other", true, 0, 1, ""},
      {"another chain, counted on", "other", true, 41, 42, ""},
      {"the chain in view, followed", "c", true, 5, 0, ""},
      {"the chain in view, read above", "c", false, 2, 3, "3 new update(s) · Ctrl+End to follow"},
      {"the limit", "other", true, 999, 999, ""},
      {"no chain", "", false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    // All cases share one model, so each starts by resetting what the one before it changed.
    m.chainID = "c";
    m.status.clear();
    m.followTail = c.following;
    m.unread.clear();
    if (c.before > 0) m.unread[c.chain] = c.before;
    recordTimelineArrival(m, c.chain);
    // A missing entry reads as 0, so a count that was erased and one set to zero both pass.
    EXPECT_EQ(m.unread.contains(c.chain) ? m.unread[c.chain] : 0, c.after) << c.name;
    EXPECT_EQ(m.status, c.status) << c.name;
  }
}

TEST_F(TimelineFollowTest, ScrollingUpReleasesAndReachingTheEndFollowsAgain) {
  viewChain(5);  // 14 lines, the view at offset 12
  ASSERT_TRUE(m.followTail);
  ASSERT_EQ(m.viewport.yOffset(), 12);

  scrollTimelineLines(m, -3);
  EXPECT_FALSE(m.followTail);
  EXPECT_EQ(m.viewport.yOffset(), 9);

  // While released, a new node keeps the view still and is counted.
  m.nodes["c"].appendNode(testing_node::node("c", "n6", 6));
  recordTimelineArrival(m, "c");
  refreshViewport(m);
  EXPECT_EQ(m.viewport.yOffset(), 9);
  EXPECT_EQ(m.unread["c"], 1);

  scrollTimelineLines(m, +100);  // clamped at the end: following again
  EXPECT_TRUE(m.followTail);
  EXPECT_FALSE(m.unread.contains("c"));
}

TEST_F(TimelineFollowTest, PagesAndTopAndFollowLatest) {
  viewChain(10);  // 29 lines, offset 27
  // A page is the viewport's 2 rows: 27 - 2 = 25.
  scrollTimelinePage(m, -1);
  EXPECT_EQ(m.viewport.yOffset(), 25);
  EXPECT_FALSE(m.followTail);
  scrollTimelinePage(m, 0);
  EXPECT_EQ(m.viewport.yOffset(), 25);
  scrollTimelineTop(m);
  EXPECT_EQ(m.viewport.yOffset(), 0);
  scrollTimelinePage(m, -1);  // nothing above the top
  EXPECT_EQ(m.viewport.yOffset(), 0);
  scrollTimelinePage(m, +1);
  EXPECT_EQ(m.viewport.yOffset(), 2);

  m.unread["c"] = 4;
  followLatestTimeline(m);
  EXPECT_EQ(m.viewport.yOffset(), 27);
  EXPECT_TRUE(m.followTail);
  EXPECT_FALSE(m.unread.contains("c"));
}

// No window size is sent, so even followLatestTimeline leaves followTail and the count as they
// were set.
TEST_F(TimelineFollowTest, NothingMovesBeforeTheViewportExists) {
  m.followTail = false;
  m.unread["c"] = 2;
  m.chainID = "c";
  scrollTimelineLines(m, 3);
  scrollTimelineTop(m);
  followLatestTimeline(m);
  EXPECT_FALSE(m.followTail);
  EXPECT_EQ(m.unread["c"], 2);
}

}  // namespace
}  // namespace ozmira::tui
