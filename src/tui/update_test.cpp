/*
 * Drives a Model with hand-built messages and checks both the state it ends in and the labels of
 * the commands it returns. Tests call Model::Update when the work around the dispatch matters,
 * such as the tick that joins the batch, and updateInner when the command of the message alone is
 * wanted. A PeerSocket supplies the transport the model takes as current, and a second one plays a
 * replaced connection. Events and results need the current transport as their source, or the
 * dispatch drops them.
 */
#include "tui/update.h"

#include <gtest/gtest.h>

#include "term/key.h"
#include "term/mouse.h"
#include "tui/config/auth_token_requests.h"
#include "tui/shell/composer.h"
#include "tui/state/model_test_support.h"
#include "tui/state/node_test_support.h"
#include "tui/state/result_messages.h"

namespace ozmira::tui {
namespace {

using testing_model::labels;

using testing_model::Labels;

class UpdateTest : public ::testing::Test {
 protected:
  // Declared before the model, which is built from its transport: members are constructed in this
  // order and destroyed in reverse.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  // The first size creates the viewport the tests rely on. The empty label list also shows that an
  // idle model schedules no tick.
  void SetUp() override {
    EXPECT_TRUE(labels(m.Update(term::WindowSizeMsg{130, 40})).empty());
  }

  // A long title for the chain in view, so the header and sidebar scroll.
  void focusLongTitle() {
    // The chain points back to the session through SessionID, and the session is both listed and
    // current. A title of 200 characters cannot fit a window of 130 cells.
    protocol::Session s;
    s.ID = "s";
    s.ChainID = "root";
    s.Title = std::string(200, 't');
    protocol::Chain c;
    c.ID = "root";
    c.SessionID = "s";
    c.Depth = 1;
    m.sessions = {s};
    m.chains = {c};
    m.session = s;
    m.chainID = "root";
  }
};

TEST_F(UpdateTest, WindowSizeStoresTheSizeAndCreatesTheViewport) {
  EXPECT_EQ(m.width, 130);
  EXPECT_EQ(m.height, 40);
  EXPECT_TRUE(m.ready);
  // The input takes its width from the layout, not from the window directly: 99 cells of the 130.
  EXPECT_EQ(m.input.width(), 99);
}

TEST_F(UpdateTest, DisconnectionClearsTheWorkingMarks) {
  m.busy = true;
  // One mark is already off, so the check for an empty map tells clearing it from merely switching
  // the marks off.
  m.working = {{"a", true}, {"b", false}};
  m.spinnerRunning = true;  // a tick is out already
  const term::Cmd cmd = m.Update(disconnectedMsg{peer.transport()});
  EXPECT_FALSE(cmd);
  EXPECT_EQ(m.status, "Disconnected from Ozmira Rude plugin");
  EXPECT_FALSE(m.busy);
  EXPECT_TRUE(m.working.empty());
  EXPECT_TRUE(m.disconnected);
}

TEST_F(UpdateTest, DisconnectionDuringAShutdownQuits) {
  m.shuttingDown = true;
  // The shutdown check comes before any state is touched, so a disconnection that was asked for
  // quits without the status text.
  EXPECT_EQ(labels(m.Update(disconnectedMsg{peer.transport()})), Labels{"quit"});
  EXPECT_NE(m.status, "Disconnected from Ozmira Rude plugin");
}

TEST_F(UpdateTest, MessagesOfAReplacedTransportAreIgnored) {
  testing_model::PeerSocket old;
  m.busy = true;
  m.working["a"] = true;
  // Without this mark ensureSpinner would add a tick for the busy model, and the commands below
  // would not be empty.
  m.spinnerRunning = true;
  EXPECT_FALSE(m.Update(disconnectedMsg{old.transport()}));
  EXPECT_FALSE(m.disconnected);
  EXPECT_TRUE(m.busy);
  EXPECT_TRUE(m.working["a"]);
  eventMsg late;
  late.Event = "session.updated";
  late.source = old.transport();
  EXPECT_FALSE(m.Update(late));  // no second wait on any channel
}

TEST_F(UpdateTest, TheTokensResultsAreTheCurrentConnectionsOnly) {
  testing_model::PeerSocket old;
  protocol::AuthTokenStatus status;
  status.Configured = true;
  status.Token = "late-token";
  claimBusy(m, busyAction::authTokenStatus);
  m.authTokenLoading = true;
  // A result of the old transport counts as handled but its handler does not run, so the busy
  // claim stays with the request still out on the current connection.
  m.Update(authTokenStatusResultMsg{status, std::nullopt, old.transport(), authTokenStatusAsked::byUser});
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.authTokenRevealed, "");
  m.Update(authTokenStatusResultMsg{status, std::nullopt, peer.transport(), authTokenStatusAsked::byUser});
  EXPECT_FALSE(m.busy || m.authTokenLoading);
  EXPECT_EQ(m.authTokenRevealed, "late-token");
  claimBusy(m, busyAction::authTokenRegenerate);
  m.authTokenConfirming = true;
  // A failed result has to release the claim and close the confirmation just as a successful one
  // does.
  m.Update(authTokenRegenerateResultMsg{{}, base::Error("denied"), peer.transport()});
  EXPECT_FALSE(m.busy || m.authTokenConfirming);
  EXPECT_EQ(m.status, "API auth regenerate failed: denied");
}

TEST_F(UpdateTest, AnEventReArmsTheWaitOnTheCurrentTransport) {
  // Data stays unset, so there is nothing to apply to the store and the new wait is the whole
  // answer.
  eventMsg event;
  event.Event = "node.appended";
  event.source = peer.transport();
  EXPECT_EQ(labels(m.Update(event)), Labels{"waitEvent"});

  // The re-armed wait listens on the current transport's channel.
  peer.send(R"({"event":"model.selected","data":{}})");
  term::Cmd wait = updateInner(m, event);
  const term::Msg next = wait.run();
  ASSERT_NE(std::any_cast<eventMsg>(&next), nullptr);
  EXPECT_EQ(std::any_cast<eventMsg>(&next)->Event, "model.selected");
}

TEST_F(UpdateTest, TheTickJoinsTheCommandOfTheUpdate) {
  m.busy = true;
  eventMsg event;
  event.source = peer.transport();
  // The message's own command comes first in the batch and the tick after it. ensureSpinner sets
  // spinnerRunning here, which is why the second update adds no tick.
  EXPECT_EQ(labels(m.Update(event)), (Labels{"waitEvent", "spinnerTick"}));
  EXPECT_TRUE(m.spinnerRunning);
  // At most one tick is ever scheduled.
  EXPECT_EQ(labels(m.Update(event)), Labels{"waitEvent"});
}

TEST_F(UpdateTest, TheTickStopsWhenNothingAnimatesAndRestartsWithActivity) {
  m.working["a"] = true;
  EXPECT_EQ(labels(m.Update(spinnerTickMsg{})), Labels{"spinnerTick"});  // ensureSpinner starts it
  EXPECT_TRUE(m.spinnerRunning);
  // handleSpinnerTick returns the successor itself and leaves spinnerRunning set, which keeps
  // ensureSpinner from adding a second one.
  EXPECT_EQ(labels(m.Update(spinnerTickMsg{})), Labels{"spinnerTick"});
  EXPECT_EQ(m.spinnerFrame, 2);

  m.working["a"] = false;
  // The check for activity comes before the increment, so the tick that ends the animation does
  // not count as a frame.
  EXPECT_TRUE(labels(m.Update(spinnerTickMsg{})).empty());
  EXPECT_FALSE(m.spinnerRunning);
  EXPECT_EQ(m.spinnerFrame, 2);

  m.busy = true;
  // ensureSpinner runs after the dispatch of whatever message comes, so even a resize restarts the
  // animation.
  EXPECT_EQ(labels(m.Update(term::WindowSizeMsg{130, 40})), Labels{"spinnerTick"});
}

TEST_F(UpdateTest, AnOverflowingTitleAdvancesTheMarqueeOncePerTick) {
  focusLongTitle();  // both the header and the sidebar title overflow
  ASSERT_TRUE(needsTicker(m));
  EXPECT_FALSE(anyActivity(m));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(labels(m.Update(spinnerTickMsg{})), Labels{"spinnerTick"});
    // Both titles share this offset and are tested in one condition, so a tick moves it by 1 and
    // not by 2.
    EXPECT_EQ(m.sidebarTitleOffset, i);
  }
}

// The tick refreshes the viewport when the main screen shows a chain that is marked working and
// has a tool without a result. The test withholds the main screen first and the running tool last,
// while the working mark stays on throughout.
TEST_F(UpdateTest, TheTickReRendersTheChainInViewOnlyWhileOneOfItsToolsRuns) {
  m.chainID = "c";
  m.historyComplete["c"] = true;
  protocol::Node call;
  call.ChainID = "c";
  call.NodeType = "tool_call";
  call.Content = {{"tool_name", "bash"}, {"call_id", "1"}};
  m.nodes["c"] = {call};  // stored without a refresh
  m.working["c"] = true;
  ASSERT_EQ(m.timelineLines, 1);  // the empty timeline of the first size

  m.mode = modeHelp;
  m.Update(spinnerTickMsg{});
  EXPECT_EQ(m.timelineLines, 1);  // not on the main screen

  m.mode = modeMain;
  m.Update(spinnerTickMsg{});
  EXPECT_GT(m.viewport.totalLineCount(), 0);
  EXPECT_NE(m.viewport.view().find("bash"), std::string::npos);

  protocol::Node answer = call;
  // The copy keeps the call_id "1" of the call it answers.
  answer.NodeType = "tool_result";
  answer.Content.set("output", "second line");
  m.nodes["c"].appendNode(answer);
  const int64_t lines = m.timelineLines;
  m.Update(spinnerTickMsg{});
  EXPECT_EQ(m.timelineLines, lines);  // the tool has its result: no re-render
}

TEST_F(UpdateTest, EnterSendsTheTrimmedMessageOnce) {
  m.input.setValue("  hello there \n");
  // The model is busy from here on, and updateInner leaves out the tick that Update would add for
  // it.
  EXPECT_EQ(labels(updateInner(m, term::makeKey("enter"))), Labels{"sendMessage"});
  EXPECT_EQ(m.status, "Sending...");
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.input.value(), "");
  EXPECT_EQ(m.pendingPrompt, "hello there");
  EXPECT_EQ(m.pendingDraftKey, "new:/work/project");
  EXPECT_EQ(m.promptHistory, std::vector<std::string>{"hello there"});

  // While busy the typed text stays and nothing starts.
  m.input.setValue("next");
  EXPECT_FALSE(updateInner(m, term::makeKey("enter")));
  EXPECT_EQ(m.input.value(), "next");

  // Nothing to send: nothing.
  m.busy = false;
  m.input.setValue("   ");
  EXPECT_FALSE(updateInner(m, term::makeKey("enter")));
  // Refused input is left as typed, blanks included.
  EXPECT_EQ(m.input.value(), "   ");
}

TEST_F(UpdateTest, AnEventOfAnUnknownChainWithAGapAsksForTheListAndTheHistory) {
  // The store ends at 10 and the event brings 12, so the gap at 11 asks for the history. Chain c
  // is not in the list either, which asks for the chains.
  m.nodes["c"] = {testing_node::node("c", "a", 10)};
  EXPECT_EQ(labels(updateInner(m, testing_node::appended(testing_node::node("c", "b", 12), peer.transport()))),
            (Labels{"waitEvent", "loadChains", "loadHistory"}));
  // The node past the gap is stored at once, without waiting for the history.
  EXPECT_EQ(m.nodes["c"].size(), 2u);
  // An event that does not decode is dropped; the wait goes on.
  protocol::Response broken;
  broken.Event = "node.appended";
  broken.Data = "not a node";
  EXPECT_EQ(labels(updateInner(m, pushedEventMsg(std::move(broken), peer.transport()))), Labels{"waitEvent"});
}

// Nodes of chains the list does not hold yet keep one reload of the list in
// flight and at most one more waiting, however many arrive.
TEST_F(UpdateTest, ChainListReloadsForUnknownChainsAreCoalesced) {
  // The index gives the nodes different chain names, so that one known chain cannot be what keeps
  // the reloads few.
  const auto unknownNode = [&](int i) {
    return updateInner(m, testing_node::appended(testing_node::node("new" + std::to_string(i), "n", 1), peer.transport()));
  };
  const auto listed = [&](std::optional<base::Error> err = std::nullopt) {
    return updateInner(m, chainsResultMsg{{}, std::move(err), peer.transport()});
  };
  EXPECT_EQ(labels(unknownNode(0)), (Labels{"waitEvent", "loadChains"}));
  // The 49 nodes after the first share a single waiting reload.
  for (int i = 1; i < 50; ++i) EXPECT_EQ(labels(unknownNode(i)), Labels{"waitEvent"}) << i;
  // The one that waited starts when the first returns, and nothing after it.
  EXPECT_EQ(labels(listed()), Labels{"loadChains"});
  // This node comes while the second reload is in flight, so it fills the waiting place again.
  EXPECT_EQ(labels(unknownNode(50)), Labels{"waitEvent"});
  EXPECT_EQ(labels(listed()), Labels{"loadChains"});
  EXPECT_TRUE(labels(listed()).empty());
  // A failed reload drops the waiting one; the next unknown node starts anew.
  EXPECT_EQ(labels(unknownNode(51)), (Labels{"waitEvent", "loadChains"}));
  EXPECT_EQ(labels(unknownNode(52)), Labels{"waitEvent"});
  EXPECT_TRUE(labels(listed(base::Error("down"))).empty());
  EXPECT_EQ(labels(unknownNode(53)), (Labels{"waitEvent", "loadChains"}));
}

TEST_F(UpdateTest, TheScrollingKeysPageAtTheTopAndCtrlEndFollows) {
  m.chainID = "c";
  // The numbering starts at 40, which leaves older history to ask for once the view reaches the
  // top.
  for (int i = 40; i < 80; ++i) m.nodes["c"].appendNode(testing_node::node("c", "n" + std::to_string(i), i));
  // Handling a size refreshes the viewport, so the nodes just stored are laid out before the keys
  // scroll.
  m.Update(term::WindowSizeMsg{130, 40});
  EXPECT_FALSE(updateInner(m, term::makeKey("pgup")));  // not at the top yet
  EXPECT_EQ(labels(updateInner(m, term::makeKey("ctrl+home"))), Labels{"loadOlderHistory"});
  EXPECT_FALSE(m.followTail);
  EXPECT_FALSE(updateInner(m, term::makeKey("ctrl+end")));
  EXPECT_TRUE(m.followTail);
  EXPECT_EQ(m.status, "Following latest activity");
}

TEST_F(UpdateTest, ShutdownQuit) { EXPECT_EQ(labels(m.Update(shutdownQuitMsg{})), Labels{"quit"}); }

TEST_F(UpdateTest, CtrlCQuitsInEveryMode) {
  for (int64_t mode = modeMain; mode <= modeUpdatePanel + 1; ++mode) {
    m.mode = static_cast<tui::mode>(mode);
    // With an edit open, ctrl+c still has to quit instead of going to the field.
    m.settingsEditing = true;
    EXPECT_EQ(labels(m.Update(term::makeKey("ctrl+c"))), Labels{"quit"}) << mode;
  }
}

TEST_F(UpdateTest, TypingGoesToTheComposerAndEndsBrowsing) {
  rememberPrompt(m, "earlier");
  m.Update(term::makeKey("alt+up"));
  EXPECT_EQ(m.input.value(), "earlier");
  // With one prompt remembered, index 0 is that prompt and 1, the size of the history, means that
  // nothing is being browsed.
  EXPECT_EQ(m.historyIndex, 0);
  m.Update(term::makeKey("!"));
  EXPECT_EQ(m.input.value(), "earlier!");
  EXPECT_EQ(m.historyIndex, 1);
  // Browsing sets the edited draft aside, and stepping past the newest prompt brings it back.
  m.Update(term::makeKey("ctrl+up"));
  EXPECT_EQ(m.input.value(), "earlier");
  m.Update(term::makeKey("ctrl+down"));
  EXPECT_EQ(m.input.value(), "earlier!");
  m.Update(term::makeKey("ctrl+j"));
  m.Update(term::makePaste("x"));
  EXPECT_EQ(m.input.value(), "earlier!\nx");
}

TEST_F(UpdateTest, KeysOfAPanelModeNeverReachTheComposer) {
  m.mode = modeHelp;
  m.Update(term::makeKey("a"));
  EXPECT_EQ(m.input.value(), "");
}

TEST_F(UpdateTest, FallThroughGoesToTheFocusedFieldOfTheMode) {
  // A blink of the composer's cursor: taken on the main screen (the next
  // blink is scheduled), dropped in a panel without a focused field.
  term::Cmd blink = m.input.blink();
  const term::Msg msg = blink.run();
  m.mode = modeHelp;
  // The dropped message does not reach the cursor, so the cursor's tag stays current and the same
  // message is still good below.
  EXPECT_FALSE(m.Update(msg));
  m.mode = modeMain;
  EXPECT_EQ(labels(m.Update(msg)), Labels{"cursorBlink"});
}

TEST_F(UpdateTest, MouseMessagesChangeNothing) {
  const std::string before = m.View();
  term::MouseMsg motion;
  motion.action = term::MouseAction::Motion;
  EXPECT_FALSE(m.Update(motion));
  EXPECT_EQ(m.View(), before);
}

}  // namespace
}  // namespace ozmira::tui
