#include "tui/main_keys.h"

#include <functional>

#include <gtest/gtest.h>

#include "term/key.h"
#include "term/msg.h"
#include "tui/shell/conversation_focus.h"
#include "tui/state/conversation_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing::Labels;
using testing::labels;

// Session s (root > child) attached at its root; r2 is a second session's
// root chain, shown among the recent rows while nothing is attached.
class MainKeysTest : public ::testing::Test {
 protected:
  testing::PeerSocket peer;
  Model m = testing::newModel(peer.transport());

  void SetUp() override {
    m.Update(term::WindowSizeMsg{130, 40});
    m.sessions = {testing::session("s", "root", "Refactor"), testing::session("s2", "r2", "Other")};
    m.chains = {testing::chain("root", "s"), testing::chain("child", "s", "root"), testing::chain("r2", "s2")};
    m.promptHistory = {"first prompt", "second prompt"};
    m.historyIndex = 2;
  }

  void attach() {
    setConversation(m, m.sessions[0], "root");
    m.historyComplete["root"] = true;
  }

  Labels press(std::string_view key) { return labels(handleKey(m, term::makeKey(key))); }
};

TEST_F(MainKeysTest, EachBindingOfTheMainScreen) {
  struct Case {
    const char* key;
    Labels commands;
    std::function<void(const Model&)> check;
  };
  const Case cases[] = {
      {"alt+up", {}, [](const Model& m) { EXPECT_EQ(m.input.value(), "second prompt"); }},
      {"ctrl+up", {}, [](const Model& m) { EXPECT_EQ(m.input.value(), "second prompt"); }},
      {"pgup", {}, nullptr},  // the whole history is here: nothing to page in
      {"pgdown", {}, nullptr},
      {"ctrl+home", {}, nullptr},
      {"ctrl+end", {}, [](const Model& m) { EXPECT_EQ(m.status, "Following latest activity"); }},
      {"ctrl+t", {}, [](const Model& m) { EXPECT_EQ(m.timelineView, timelineViewCompact); }},
      {"ctrl+o", {}, [](const Model& m) { EXPECT_EQ(m.input.value(), ""); }},  // nothing to expand, nothing typed
      {"ctrl+j", {}, [](const Model& m) { EXPECT_EQ(m.input.value(), "\n"); }},
      {"tab", {"loadHistory"}, [](const Model& m) { EXPECT_EQ(m.chainID, "child"); }},
      {"shift+tab", {"loadHistory"}, [](const Model& m) { EXPECT_EQ(m.chainID, "child"); }},
      {"ctrl+r", {"loadChains"},
       [](const Model& m) {
         EXPECT_EQ(m.mode, modeResume);
         EXPECT_EQ(m.resumeIndex, 0);
       }},
      {"enter", {}, [](const Model& m) { EXPECT_FALSE(m.busy); }},  // nothing to send
      {"up", {"cursorBlink"}, [](const Model& m) { EXPECT_EQ(m.sidebarPreviewIndex, 0); }},  // attached: the composer's
      {"x", {"cursorBlink"}, [](const Model& m) { EXPECT_EQ(m.input.value(), "x"); }},
  };
  for (const Case& c : cases) {
    m = testing::newModel(peer.transport());
    SetUp();
    attach();
    m.resumeIndex = 4;
    EXPECT_EQ(press(c.key), c.commands) << c.key;
    if (c.check) c.check(m);
  }
}

TEST_F(MainKeysTest, APasteNeverMatchesABinding) {
  attach();
  for (const char* text : {"tab", "enter", "ctrl+r", "esc"}) {
    m.input.setValue("");
    handleKey(m, term::makePaste(text));
    EXPECT_EQ(m.input.value(), text);
    EXPECT_EQ(m.mode, modeMain);
    EXPECT_EQ(m.chainID, "root");
  }
}

TEST_F(MainKeysTest, TypingEndsPromptHistoryBrowsing) {
  press("alt+up");
  press("alt+up");
  EXPECT_EQ(m.input.value(), "first prompt");
  press("alt+down");
  EXPECT_EQ(m.input.value(), "second prompt");
  press("!");
  EXPECT_EQ(m.historyIndex, 2);
  EXPECT_EQ(m.historyScratch, "");
  press("alt+down");
  EXPECT_EQ(m.input.value(), "second prompt!");  // nothing newer to go to
}

TEST_F(MainKeysTest, TheSidebarKeysApplyOnlyUnattachedWithABlankComposer) {
  m.input.setValue("   ");
  EXPECT_EQ(press("down"), Labels{"loadHistory"});
  EXPECT_EQ(m.sidebarPreviewIndex, 1);
  EXPECT_EQ(m.chainID, "root");
  EXPECT_EQ(press("enter"), Labels{"resume"});
  EXPECT_EQ(m.input.value(), "   ");

  // Busy, typed text or a pending attachment: the keys go on to the composer.
  const auto notBlank = {std::function<void()>([&] { m.busy = true; }),
                         std::function<void()>([&] { m.input.setValue("hi"); }),
                         std::function<void()>([&] { m.attachments.push_back(protocol::Attachment{}); })};
  for (const auto& makeNotBlank : notBlank) {
    m.busy = false;
    m.input.setValue("");
    m.attachments.clear();
    makeNotBlank();
    press("down");
    press("up");
    EXPECT_EQ(m.sidebarPreviewIndex, 1);
  }
}

TEST_F(MainKeysTest, EnterSendsAnAttachmentWithBlankTextAndKeepsTextWhileBusy) {
  attach();
  m.input.setValue("  \n ");
  m.attachments.push_back(protocol::Attachment{});
  EXPECT_EQ(press("enter"), Labels{"sendMessage"});
  EXPECT_EQ(m.pendingPrompt, "");
  EXPECT_EQ(m.pendingAttachments.size(), 1u);
  EXPECT_EQ(m.pendingDraftKey, "chain:root");

  for (const char* text : {"more", "/help"}) {
    m.input.setValue(text);
    EXPECT_EQ(press("enter"), Labels{}) << text;
    EXPECT_EQ(m.input.value(), text);
  }
}

}  // namespace
}  // namespace ozmira::tui
