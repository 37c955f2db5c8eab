/*
 * Checks the viewport's size, offset and hint line by setting Model fields directly and calling
 * resize and refreshViewport. resize has to come first, since refreshViewport does nothing until
 * it has created the viewport. Later steps change followTail, the nodes or the history flags and
 * refresh again to see what the same model then shows.
 */
#include "tui/shell/timeline_viewport.h"

#include <gtest/gtest.h>

#include "text/escape.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

protocol::Node message(std::string chain, int64_t sequence, std::string text) {
  protocol::Node n;
  n.ChainID = std::move(chain);
  n.Sequence = sequence;
  n.NodeType = "transmission";
  n.Content = {{"text", std::move(text)}};
  return n;
}

class TimelineViewportTest : public ::testing::Test {
 protected:
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  void sized(int64_t width, int64_t height) {
    m.width = width;
    m.height = height;
    resize(m);
  }
};

TEST_F(TimelineViewportTest, NothingBeforeTheSizeIsKnown) {
  // A width of 0 makes resize return before it creates the viewport, so ready stays false and the
  // refresh below renders nothing.
  sized(0, 40);
  EXPECT_FALSE(m.ready);
  m.nodes["c"] = {message("c", 1, "hi")};
  m.chainID = "c";
  refreshViewport(m);
  EXPECT_EQ(m.viewport.totalLineCount(), 0);
  EXPECT_EQ(m.timelineLines, 0);
}

TEST_F(TimelineViewportTest, SizesFollowTheLayout) {
  struct Case {
    int64_t width, height;
    int composer, viewportWidth, viewportHeight;
  };
  // Width 87 gives 87 - 4 = 83 for both; at 10 the floors apply, 20 for the composer and 8 for the
  // viewport; at height 5 the viewport keeps its least row, 1. The first case creates the viewport
  // and the others resize it.
  for (const Case& c : {Case{130, 40, 99, 99, 30}, Case{87, 40, 83, 83, 30}, Case{10, 40, 20, 8, 30},
                        Case{80, 5, 76, 76, 1}}) {
    sized(c.width, c.height);
    EXPECT_TRUE(m.ready);
    EXPECT_EQ(m.input.width(), c.composer) << c.width << "x" << c.height;
    EXPECT_EQ(m.viewport.width(), c.viewportWidth) << c.width << "x" << c.height;
    EXPECT_EQ(m.viewport.height(), c.viewportHeight) << c.width << "x" << c.height;
  }
}

TEST_F(TimelineViewportTest, FollowingShowsTheEndAndClearsUnread) {
  sized(80, 12);  // a viewport of 2 rows
  m.chainID = "c";
  m.historyComplete["c"] = true;
  m.unread["c"] = 3;
  for (int i = 1; i <= 5; ++i) m.nodes["c"].appendNode(message("c", i, "line " + std::to_string(i)));
  refreshViewport(m);
  EXPECT_EQ(m.timelineLines, 14);  // five units of a header and a line, four empty lines between
  EXPECT_TRUE(m.viewport.atBottom());
  EXPECT_FALSE(m.unread.contains("c"));
}

TEST_F(TimelineViewportTest, NotFollowingKeepsTheOffset) {
  sized(80, 12);
  m.chainID = "c";
  m.historyComplete["c"] = true;
  for (int i = 1; i <= 5; ++i) m.nodes["c"].appendNode(message("c", i, "line"));
  refreshViewport(m);
  // The first refresh went to the end; only after it is following switched off and the offset
  // moved, so the second must keep 1.
  m.followTail = false;
  m.viewport.setYOffset(1);
  m.unread["c"] = 2;
  m.nodes["c"].appendNode(message("c", 6, "more"));
  refreshViewport(m);
  EXPECT_EQ(m.viewport.yOffset(), 1);
  EXPECT_EQ(m.unread["c"], 2);
}

TEST_F(TimelineViewportTest, HintAboveIncompleteHistory) {
  sized(80, 40);
  m.chainID = "c";
  m.nodes["c"] = {message("c", 7, "latest")};
  refreshViewport(m);
  const std::string hint = "··· scroll up to load earlier history ···";
  EXPECT_EQ(text::strip(m.viewport.view()).substr(0, hint.size()), hint);
  EXPECT_EQ(m.timelineLines, 3);  // the hint, the reply's header and its line

  m.historyOlderLoading["c"] = true;
  refreshViewport(m);
  EXPECT_NE(text::strip(m.viewport.view()).find("⠋ loading earlier history..."), std::string::npos);

  // Loading is still true here: complete history wins over it and no hint is shown.
  m.historyComplete["c"] = true;
  refreshViewport(m);
  EXPECT_TRUE(text::strip(m.viewport.view()).starts_with("●  OZMIRA")) << text::strip(m.viewport.view());
}

}  // namespace
}  // namespace ozmira::tui
