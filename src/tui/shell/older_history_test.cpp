/*
 * Drives older-history paging from both ends: the request made by maybeLoadOlderHistory and the
 * result message handled by Model::Update. A typical test stores a range of numbered messages,
 * places the viewport, and then delivers a page by hand. What is checked is the stored nodes, the
 * per-chain flags, the status text, the lines in view, and whether the result leads straight to
 * another request.
 */
#include "tui/shell/older_history.h"

#include <gtest/gtest.h>

#include "term/msg.h"
#include "tui/shell/timeline_follow.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/model_test_support.h"
#include "tui/state/node_test_support.h"
#include "tui/state/result_messages.h"

namespace ozmira::tui {
namespace {

// Both ends are included, so messages(40, 45) gives six nodes; a range of n nodes is what the
// counts below are worked out from.
std::vector<protocol::Node> messages(int64_t from, int64_t to) {
  std::vector<protocol::Node> out;
  for (int64_t i = from; i <= to; ++i) {
    out.push_back(testing_node::node("c", "n" + std::to_string(i), i, "transmission",
                                {{"text", "message " + std::to_string(i)}}));
  }
  return out;
}

class OlderHistoryTest : public ::testing::Test {
 protected:
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  void SetUp() override { m.Update(term::WindowSizeMsg{80, 12}); }  // 2 rows of timeline

  // Stores the range and draws it without recording any history bounds, so the first request has
  // to find the oldest sequence in the list.
  void viewChain(int64_t from, int64_t to) {
    m.chainID = "c";
    m.nodes["c"].mergeNodes(messages(from, to));
    refreshViewport(m);
  }
  // Delivers a successful page for "c" as if its request had returned, whether or not one was
  // made; the command returned is the follow-up request, if any.
  term::Cmd page(std::vector<protocol::Node> nodes, bool reachedStart) {
    return m.Update(olderHistoryResultMsg{"c", std::move(nodes), reachedStart, std::nullopt, peer.transport()});
  }
};

TEST_F(OlderHistoryTest, APageIsAskedForOnlyAtTheTopOfAnIncompleteChain) {
  struct Case {
    const char* name;
    std::function<void(Model&)> arrange;
    bool asks;
  };
  // The first row meets all conditions, and each other row breaks exactly one of them, so a
  // refusal points to a single rule.
  const std::vector<Case> cases = {
      {"at the top", [](Model&) {}, true},
      {"one line below the top", [](Model& m) { m.viewport.setYOffset(1); }, false},
      {"complete", [](Model& m) { m.historyComplete["c"] = true; }, false},
      {"a page in flight", [](Model& m) { m.historyOlderLoading["c"] = true; }, false},
      {"a reload in flight", [](Model& m) { m.historySyncing["c"] = true; }, false},
      {"no chain in view", [](Model& m) { m.chainID.clear(); }, false},
      {"no transport", [](Model& m) { m.transport.reset(); }, false},
  };
  for (const auto& c : cases) {
    // A new Model for each row, since a request sets the loading flag, which would refuse the rows
    // after it.
    m = testing_model::newModel(peer.transport());
    m.Update(term::WindowSizeMsg{80, 12});
    viewChain(40, 45);
    scrollTimelineTop(m);
    // Runs after the scroll to the top, so a row can move the view or clear the chain last.
    c.arrange(m);
    term::Cmd cmd = maybeLoadOlderHistory(m);
    EXPECT_EQ(static_cast<bool>(cmd), c.asks) << c.name;
    if (c.asks) {
      EXPECT_EQ(cmd.label(), "loadOlderHistory");
      EXPECT_TRUE(m.historyOlderLoading["c"]);
      // No bound was recorded before, so 40 was taken from the first stored node.
      EXPECT_EQ(m.historyOldest["c"], 40);
      // The loading hint is already drawn when the command is returned, before any result arrives.
      EXPECT_NE(m.viewport.view().find("loading earlier history..."), std::string::npos);
    }
  }
}

TEST_F(OlderHistoryTest, AChainStartingAtSequenceOneIsCompleteWithoutARequest) {
  // The oldest sequence is 1, below the limit of 2, so there is nothing earlier to ask for.
  viewChain(1, 3);
  scrollTimelineTop(m);
  EXPECT_FALSE(maybeLoadOlderHistory(m));
  EXPECT_TRUE(m.historyComplete["c"]);

  // A chain without stored nodes is neither marked nor paged.
  m.chainID = "empty";
  EXPECT_FALSE(maybeLoadOlderHistory(m));
  EXPECT_FALSE(m.historyComplete.contains("empty"));
}

TEST_F(OlderHistoryTest, APageKeepsTheLinesInViewAndGoesOnWhileAtTheTop) {
  viewChain(40, 45);
  m.viewport.setYOffset(3);
  syncTimelineFollowState(m);
  // Set by hand because the page is delivered without a request; the check below shows that the
  // result clears it.
  m.historyOlderLoading["c"] = true;
  const std::string before = m.viewport.view();

  // Two nodes add four lines above; the view keeps its lines.
  EXPECT_FALSE(page(messages(38, 39), false));
  EXPECT_EQ(m.viewport.view(), before);
  EXPECT_EQ(m.status, "Loaded 2 earlier node(s) · keep scrolling for more");
  EXPECT_FALSE(m.historyOlderLoading.contains("c"));
  EXPECT_EQ(m.historyOldest["c"], 38);

  // From the top the page moves the view down to the same lines, so the
  // next page waits for the next scroll to the top.
  scrollTimelineTop(m);
  // Eight more nodes go in above the view, which therefore no longer sits at offset 0, and no
  // further request follows.
  EXPECT_FALSE(page(messages(30, 37), false));
  EXPECT_NE(m.viewport.view().find("· 38"), std::string::npos);  // node 38's header
  EXPECT_EQ(m.viewport.view().find("· 37"), std::string::npos);
  EXPECT_GT(m.viewport.yOffset(), 0);
  EXPECT_EQ(m.historyOldest["c"], 30);
}

TEST_F(OlderHistoryTest, APageEndsWithTheStartOrWaitsWhenItBringsNothingOlder) {
  // A chain that fits in the view: it stays at its top.
  struct Case {
    const char* name;
    std::vector<protocol::Node> nodes;
    bool reachedStart;
    std::string status;
    bool asksAgain;
  };
  // Every row starts from nodes 10 to 12. Nodes 2 to 9 with the start reached complete the chain,
  // although its oldest sequence is not 1. Nodes 10 to 12 again are counted as 3 in the status,
  // yet leave the oldest at 10, so asking again would fetch the same page. Nodes 5 to 9 lower it
  // to 5, and as the view is still at its top the next page is asked for.
  const std::vector<Case> cases = {
      {"the start", messages(2, 9), true, "Reached the beginning of this chain", false},
      {"an empty page", {}, false, "No earlier nodes in this window · keep scrolling", false},
      {"only nodes already stored", messages(10, 12), false, "Loaded 3 earlier node(s) · keep scrolling for more",
       false},
      {"older nodes", messages(5, 9), false, "Loaded 5 earlier node(s) · keep scrolling for more", true},
  };
  for (const auto& c : cases) {
    m = testing_model::newModel(peer.transport());
    // 40 rows leave room for all the messages, so a page cannot push the view away from its top.
    m.Update(term::WindowSizeMsg{80, 40});
    viewChain(10, 12);
    scrollTimelineTop(m);
    ASSERT_TRUE(maybeLoadOlderHistory(m)) << c.name;
    scrollTimelineTop(m);
    term::Cmd cmd = page(c.nodes, c.reachedStart);
    EXPECT_EQ(m.status, c.status) << c.name;
    EXPECT_EQ(static_cast<bool>(cmd), c.asksAgain) << c.name;
    // Reading through operator[] turns an absent entry into false, so unmarked and marked
    // incomplete pass alike.
    EXPECT_EQ(m.historyComplete["c"], c.reachedStart) << c.name;
  }
}

TEST_F(OlderHistoryTest, APageWhileFollowingStaysAtTheEnd) {
  viewChain(40, 45);
  // Guards the premise: the test means nothing unless the tail is followed before the page
  // arrives.
  ASSERT_TRUE(m.followTail);
  page(messages(30, 39), false);
  EXPECT_TRUE(m.viewport.atBottom());
}

TEST_F(OlderHistoryTest, APageOfAChainNoLongerInViewIsOnlyStored) {
  viewChain(40, 45);
  m.chainID = "other";
  m.status = "kept";
  EXPECT_FALSE(page(messages(30, 39), true));
  // Six stored nodes plus the ten from 30 to 39.
  EXPECT_EQ(m.nodes["c"].size(), 16u);
  EXPECT_TRUE(m.historyComplete["c"]);
  // The page belongs to a chain that is out of view, so its outcome must not replace the status
  // shown for another.
  EXPECT_EQ(m.status, "kept");
}

TEST_F(OlderHistoryTest, AFailedPageIsReportedAndTheHintLosesItsLoadingForm) {
  viewChain(40, 45);
  scrollTimelineTop(m);
  ASSERT_TRUE(maybeLoadOlderHistory(m));
  m.Update(olderHistoryResultMsg{"c", {}, false, base::Error("boom"), peer.transport()});
  EXPECT_EQ(m.status, "Earlier history failed: boom");
  // The failure leaves the six stored nodes as they were, and the hint returns to its inviting
  // form.
  EXPECT_EQ(m.nodes["c"].size(), 6u);
  EXPECT_NE(m.viewport.view().find("scroll up to load earlier history"), std::string::npos);
}

}  // namespace
}  // namespace ozmira::tui
