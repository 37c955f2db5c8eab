/*
 * Drives the panels' keys through handleKey, the entry the main screen's keys use too, and checks
 * the labels of the returned command, the mode and the status line. Each press first forces the
 * mode, so a panel closed by one key is open again for the next. The busy flag and the status
 * carry over between presses, and several checks depend on that.
 */
#include "tui/panel_keys.h"

#include <gtest/gtest.h>

#include "term/key.h"
#include "tui/main_keys.h"
#include "tui/shell/result_handlers.h"
#include "tui/state/conversation_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;

class PanelKeysTest : public ::testing::Test {
 protected:
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  // Returns only the labels of the command the key produced; what the key did to the state is read
  // from the model afterwards.
  Labels press(tui::mode mode, std::string_view key) {
    m.mode = mode;
    return labels(handleKey(m, term::makeKey(key)));
  }
};

TEST_F(PanelKeysTest, TheHelpPanelClosesOnEscEnterAndQOnly) {
  for (const char* key : {"esc", "enter", "q"}) {
    EXPECT_EQ(press(modeHelp, key), Labels{}) << key;
    EXPECT_EQ(m.mode, modeMain) << key;
  }
  for (const char* key : {"x", "Q", "down", "ctrl+r"}) {
    press(modeHelp, key);
    EXPECT_EQ(m.mode, modeHelp) << key;
  }
}

TEST_F(PanelKeysTest, TheShutdownPanelAsksOnceAndCancels) {
  for (const char* key : {"n", "N", "esc"}) {
    press(modeShutdown, key);
    EXPECT_EQ(m.mode, modeMain) << key;
    EXPECT_EQ(m.status, "Shutdown cancelled");
  }
  for (const char* key : {"y", "Y", "enter"}) {
    // An accepted key claims the busy flag, and handleShutdownKey refuses while it is set, so
    // without this reset the second key of the loop would yield no command.
    m.busy = false;
    EXPECT_EQ(press(modeShutdown, key), Labels{"shutdown"}) << key;
    EXPECT_TRUE(m.busy);
    EXPECT_EQ(m.status, "Requesting Ozmira shutdown...");
  }
  EXPECT_EQ(press(modeShutdown, "y"), Labels{});  // busy: no second request
  EXPECT_EQ(press(modeShutdown, "x"), Labels{});
  EXPECT_EQ(press(modeShutdown, "q"), Labels{});
  EXPECT_EQ(m.mode, modeShutdown);
}

TEST_F(PanelKeysTest, CancellingAfterARefusedShutdownLeavesTheReasonInView) {
  m.mode = modeShutdown;
  claimBusy(m, busyAction::shutdown);
  // The refusal is fed straight to its handler. It leaves a status starting with "Shutdown
  // failed", the prefix handleShutdownKey looks for before it writes "Shutdown cancelled".
  handleShutdownResult(m, shutdownResultMsg{base::Error("Ozmira rejected the shutdown request"), peer.transport()});
  EXPECT_EQ(m.mode, modeShutdown);  // the panel stays for another try
  EXPECT_FALSE(m.busy);
  press(modeShutdown, "esc");
  EXPECT_EQ(m.mode, modeMain);
  EXPECT_EQ(m.status, "Shutdown failed: Ozmira rejected the shutdown request");
}

TEST_F(PanelKeysTest, TheSessionsPanelMovesWrappingAndResumesTheSelection) {
  protocol::Chain main = testing_conversation::chain("main", "s0");
  main.IsMain = true;
  m.chains = {testing_conversation::chain("a", "s1"), main, testing_conversation::chain("loose", ""), testing_conversation::chain("b", "s2"),
              testing_conversation::chain("c", "s2", "b")};
  struct Step {
    const char* key;
    int64_t index;
  };
  // Five chains are loaded but three can be resumed, so the indexes run from 0 to 2: "k" from 0
  // wraps to 2, "down" from 2 wraps to 0, and "x" leaves 2 alone.
  const Step steps[] = {{"k", 2}, {"down", 0}, {"j", 1}, {"up", 0}, {"up", 2}, {"x", 2}};
  for (const Step& step : steps) {
    press(modeResume, step.key);
    EXPECT_EQ(m.resumeIndex, step.index) << step.key;
  }
  EXPECT_EQ(press(modeResume, "enter"), Labels{"resume"});
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "Resuming...");
  EXPECT_EQ(press(modeResume, "enter"), Labels{});  // busy

  // A selection left past a list that shrank resumes the last row.
  m.busy = false;
  m.chains = {testing_conversation::chain("a", "s1")};
  // With one choice left, the clamp to 0..0 turns 5 into 0 before the list is indexed.
  m.resumeIndex = 5;
  EXPECT_EQ(press(modeResume, "enter"), Labels{"resume"});

  m.chains.clear();
  m.busy = false;
  // An empty list fails the n > 0 test, so Enter neither claims the busy flag nor reaches the
  // clamp, whose upper bound would be -1.
  EXPECT_EQ(press(modeResume, "enter"), Labels{});
  EXPECT_FALSE(m.busy);
  press(modeResume, "esc");
  EXPECT_EQ(m.mode, modeMain);
}

TEST_F(PanelKeysTest, APanelWithoutKeysOfItsOwnClosesLikeTheHelpPanelItShows) {
  m.input.setValue("draft");
  for (tui::mode mode : {modeModel, modeSettings, modeApps}) {
    // A marker text: a panel that wrote to the status line on either key would replace it.
    m.status = "kept";
    EXPECT_EQ(press(mode, "a"), Labels{}) << mode;
    EXPECT_EQ(m.mode, mode);
    EXPECT_EQ(press(mode, "esc"), Labels{}) << mode;
    EXPECT_EQ(m.mode, modeMain);
    EXPECT_EQ(m.status, "kept");
  }
  EXPECT_EQ(m.input.value(), "draft");
}

TEST_F(PanelKeysTest, TheAttachmentsAndUpdatePanelsTakeTheirOwnKeys) {
  m.attachments = {protocol::Attachment{}, protocol::Attachment{}};
  EXPECT_EQ(press(modeAttachments, "enter"), Labels{});
  EXPECT_EQ(m.mode, modeAttachment);
  EXPECT_EQ(press(modeAttachment, "d"), Labels{});
  EXPECT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.mode, modeAttachments);
  EXPECT_EQ(press(modeUpdatePanel, "c"), Labels{"updateCheck"});
  EXPECT_EQ(m.mode, modeUpdatePanel);
}

TEST_F(PanelKeysTest, AnUnknownModeChangesNothing) {
  // Both values fall outside the range handleModalKey tests in its default branch, above modeMain
  // and up to modeUpdatePanel, so not even the help panel's closing keys act.
  for (tui::mode mode : {static_cast<tui::mode>(19), static_cast<tui::mode>(-1)}) {
    EXPECT_EQ(press(mode, "esc"), Labels{}) << mode;
    EXPECT_EQ(press(mode, "q"), Labels{}) << mode;
    EXPECT_EQ(m.mode, mode);
  }
}

}  // namespace
}  // namespace ozmira::tui
