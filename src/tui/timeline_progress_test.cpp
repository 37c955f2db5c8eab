#include <gtest/gtest.h>

#include "term/key.h"
#include "tui/fresh_timeline_test_support.h"
#include "tui/shell/composer.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/model_test_support.h"
#include "tui/state/node_test_support.h"
#include "tui/update.h"

namespace ozmira::tui {
namespace {

using testing_model::labels;
using testing_model::Labels;

bool asksForASlice(const term::Cmd& cmd) {
  const auto all = labels(cmd);
  return std::find(all.begin(), all.end(), "timelineSlice") != all.end();
}

// A client showing a chain far longer than what is rendered at once; its
// clock stands still, so each slice renders one unit.
class TimelineProgressTest : public ::testing::Test {
 protected:
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  void SetUp() override {
    m.now = [] { return std::chrono::steady_clock::time_point{}; };
    m.Update(term::WindowSizeMsg{130, 40});
    m.chainID = "c";
    m.historyComplete["c"] = true;
    for (int i = 1; i <= 400; ++i) {
      const std::string text = "message " + std::to_string(i) + (i % 3 ? "" : " with a longer text that wraps " +
                                                                                   std::string(150, 'w'));
      m.nodes["c"].appendNode(testing_node::node("c", "n" + std::to_string(i), i, "transmission", {{"text", text}}));
    }
    m.followTail = true;
    refreshViewport(m);
    m.timelineSliceQueued = false;
  }

  // Slices until none is asked for; false when they never end.
  bool renderTheRest() {
    for (int i = 0; i < 10000; ++i) {
      if (!asksForASlice(m.Update(timelineSliceMsg{})) && !m.timelineCache.pending()) return true;
    }
    return false;
  }

  // The screen of a client that renders the same chain from nothing at
  // the same size and offset.
  std::string freshView() const { return testing_timeline::freshTimelineView(m, peer.transport()); }
};

TEST_F(TimelineProgressTest, AWidthChangeDrawsTheEndAndAsksForTheRest) {
  const term::Cmd cmd = m.Update(term::WindowSizeMsg{100, 40});
  EXPECT_EQ(labels(cmd), Labels{"timelineSlice"});
  EXPECT_TRUE(m.timelineCache.pending());
  EXPECT_EQ(m.viewport.view(), freshView());
  // One slice at a time: the next is asked for only when this one came.
  EXPECT_FALSE(asksForASlice(m.Update(term::WindowSizeMsg{110, 40})));
  ASSERT_TRUE(renderTheRest());
  EXPECT_EQ(m.viewport.view(), freshView());
}

TEST_F(TimelineProgressTest, AKeyWhileUnitsWaitIsHandledAtOnce) {
  m.Update(term::WindowSizeMsg{100, 40});
  ASSERT_TRUE(m.timelineCache.pending());
  m.Update(term::makeKey("x"));
  EXPECT_EQ(m.input.value(), "x");
  EXPECT_TRUE(m.timelineCache.pending());
}

TEST_F(TimelineProgressTest, WhatScrollsIntoViewIsRenderedBeforeItIsDrawn) {
  m.Update(term::WindowSizeMsg{100, 40});
  for (int i = 0; i < 5; ++i) m.Update(term::makeKey("pgup"));
  ASSERT_FALSE(m.followTail);
  const auto& doc = m.timelineHits.document();
  const int64_t top = m.viewport.yOffset() - m.timelineHits.shift();
  EXPECT_TRUE(doc->pendingIn(static_cast<size_t>(top), static_cast<size_t>(m.viewport.height())).empty());
  EXPECT_TRUE(m.timelineCache.pending());
}

// The lines above the view settle while the screen stays as it is.
TEST_F(TimelineProgressTest, TheScreenStaysPutWhileTheRestIsRendered) {
  for (int i = 0; i < 5; ++i) m.Update(term::makeKey("pgup"));
  ASSERT_FALSE(m.followTail);
  m.Update(term::WindowSizeMsg{100, 40});
  ASSERT_TRUE(m.timelineCache.pending());
  const std::string screen = m.viewport.view();
  for (int i = 0; i < 10000 && m.timelineCache.pending(); ++i) {
    m.Update(timelineSliceMsg{});
    ASSERT_EQ(m.viewport.view(), screen) << "slice " << i;
  }
  EXPECT_FALSE(m.timelineCache.pending());
  EXPECT_EQ(screen, freshView());
}

TEST_F(TimelineProgressTest, AViewChangeDrawsAtOnceAndTheRestFollows) {
  m.Update(term::makeKey("ctrl+t"));
  ASSERT_EQ(m.timelineView, timelineViewCompact);
  EXPECT_TRUE(m.timelineCache.pending());
  EXPECT_EQ(m.viewport.view(), freshView());
  ASSERT_TRUE(renderTheRest());
  EXPECT_EQ(m.viewport.view(), freshView());
}

}  // namespace
}  // namespace ozmira::tui
