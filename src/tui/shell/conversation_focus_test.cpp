/*
 * Drives switchChain and focusSessionChain on a hand-filled Model and checks the focused chain,
 * the returned commands, the status text, the drafts and the viewport. The fixture attaches
 * session s at its root before a test runs, so each test only changes the fields its case needs.
 * Commands are compared by label: a history load is checked as requested, and a falsy result means
 * that there is nothing to run.
 */
#include "tui/shell/conversation_focus.h"

#include <gtest/gtest.h>

#include "term/msg.h"
#include "tui/state/conversation_test_support.h"
#include "tui/state/model_test_support.h"
#include "tui/state/node_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;

// Session s with the tree root > {child-a, child-b}, attached at the root.
class ChainFocusTest : public ::testing::Test {
 protected:
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  void SetUp() override {
    m.Update(term::WindowSizeMsg{130, 40});
    m.sessions = {testing_conversation::session("s", "root", "Refactor")};
    // The chains are stored out of order and mixed with one of session t, so the cycle root,
    // child-a, child-b cannot come from the storage order. Tests that pick by position rely on
    // index 0 being child-b and index 2 being child-a.
    m.chains = {testing_conversation::chain("child-b", "s", "root"), testing_conversation::chain("root", "s"),
                testing_conversation::chain("child-a", "s", "root"), testing_conversation::chain("other", "t")};
    setConversation(m, m.sessions[0], "root");
  }
};

TEST_F(ChainFocusTest, TabAndShiftTabCycleTheTreeAndWrap) {
  struct Case {
    std::string from;
    int step;
    std::string to;
  };
  const Case cases[] = {
      {"root", +1, "child-a"}, {"child-a", +1, "child-b"}, {"child-b", +1, "root"},  // the last wraps to the first
      {"root", -1, "child-b"},                                                        // the first wraps to the last
      {"elsewhere", +1, "child-a"}, {"elsewhere", -1, "child-b"},  // outside the tree counts as the first
  };
  for (const Case& c : cases) {
    m.chainID = c.from;
    // Several cases land on the same chain, so sync marks left by an earlier case are dropped
    // before each switch is expected to ask for the history again.
    m.historySyncing.clear();
    EXPECT_EQ(labels(switchChain(m, c.step)), Labels{"loadHistory"}) << c.from << " " << c.step;
    EXPECT_EQ(m.chainID, c.to) << c.from << " " << c.step;
  }
  // The last case steps back from an unknown id to child-b, and this is the status that switch
  // left.
  EXPECT_EQ(m.status, "Switched · work on child-b");
}

TEST_F(ChainFocusTest, ASingleChainFocusesItselfAgainWithoutAReload) {
  m.chains = {testing_conversation::chain("root", "s")};
  m.followTail = false;
  m.unread["root"] = 4;
  // With one chain the step wraps onto the chain already focused: no command comes back, yet the
  // tail is followed again and the unread entry goes.
  EXPECT_FALSE(switchChain(m, +1));
  EXPECT_EQ(m.chainID, "root");
  EXPECT_EQ(m.status, "Switched · Refactor");  // a root chain is labelled by its session's title
  EXPECT_TRUE(m.followTail);
  EXPECT_FALSE(m.unread.contains("root"));
}

TEST_F(ChainFocusTest, SwitchingIsRefusedWhileBusyOrUnattachedAndIdleWithoutChains) {
  m.busy = true;
  EXPECT_FALSE(switchChain(m, +1));
  EXPECT_EQ(m.status, "Finish the current update before switching chains");
  EXPECT_EQ(m.chainID, "root");

  m.busy = false;
  setConversation(m, std::nullopt, "");
  EXPECT_FALSE(switchChain(m, -1));
  EXPECT_EQ(m.status, "Use /resume to attach, or send a message to create a session");

  // This session has no chain in m.chains, so the step finds nothing to focus; the marker text
  // shows that the status is left alone.
  m.session = testing_conversation::session("empty", "none", "Nothing");
  m.status = "kept";
  EXPECT_FALSE(switchChain(m, +1));
  EXPECT_EQ(m.status, "kept");
}

TEST_F(ChainFocusTest, EverySwitchStashesTheDraftAndRestoresTheNextOne) {
  m.input.setValue("half a thought ");
  switchChain(m, +1);
  EXPECT_EQ(m.chainID, "child-a");
  EXPECT_EQ(m.input.value(), "");
  m.input.setValue("for child a");
  switchChain(m, +1);
  EXPECT_EQ(m.input.value(), "");
  switchChain(m, -1);
  EXPECT_EQ(m.input.value(), "for child a");
  switchChain(m, -1);
  EXPECT_EQ(m.input.value(), "half a thought ");  // kept as typed
  // child-a's draft waits; the one shown stays stored until sent or emptied.
  EXPECT_EQ(m.drafts.size(), 2u);
}

TEST_F(ChainFocusTest, StoredNodesAreDrawnAtOnceAndAChangedChainReloads) {
  m.nodes["child-a"] = {testing_node::node("child-a", "n1", 1, "transmission", {{"text", "stored answer"}})};
  m.historyComplete["child-a"] = true;
  EXPECT_EQ(labels(focusSessionChain(m, m.session, m.chains[2], "")), Labels{"loadHistory"});
  EXPECT_NE(m.viewport.view().find("stored answer"), std::string::npos);

  // Without stored nodes the view is not re-rendered: the old text stays
  // until the history arrives.
  EXPECT_EQ(labels(focusSessionChain(m, m.session, m.chains[0], "")), Labels{"loadHistory"});
  EXPECT_NE(m.viewport.view().find("stored answer"), std::string::npos);

  // A missing session and a chain with default fields are both turned down without a command, so
  // the focus stays on child-b from the step before.
  EXPECT_FALSE(focusSessionChain(m, std::nullopt, m.chains[0], "x"));
  EXPECT_FALSE(focusSessionChain(m, m.session, protocol::Chain{}, "x"));
  EXPECT_EQ(m.chainID, "child-b");
}

}  // namespace
}  // namespace ozmira::tui
