/*
 * Sends key presses and pastes to handleKey on a Model built over a test peer, then compares the
 * labels of the returned commands and the fields that changed. Tests write the composer text, busy
 * flag, palette index or mode straight into the model, so a case starts in a chosen state without
 * the keys that lead there. Whether attach() ran matters: unattached with a blank composer, down
 * and enter belong to the sidebar. The palette tests rely on three commands beginning with "/co",
 * in the order /config, /copy, /context.
 */
#include "tui/main_keys.h"

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "base/temp_dir_for_tests.h"
#include "term/key.h"
#include "term/msg.h"
#include "tui/shell/composer.h"
#include "tui/shell/conversation_focus.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/conversation_test_support.h"
#include "tui/state/model_test_support.h"
#include "tui/state/node_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;

// Session s (root > child) attached at its root; r2 is a second session's
// root chain, shown among the recent rows while nothing is attached.
class MainKeysTest : public ::testing::Test {
 protected:
  // Declared before m because m is built from peer.transport(): members are initialised in
  // declaration order and destroyed in reverse, so the peer also outlives the model.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  // Also called by hand after a test replaces m, so it has to fill a fresh Model completely,
  // window size included.
  void SetUp() override {
    m.Update(term::WindowSizeMsg{130, 40});
    m.sessions = {testing_conversation::session("s", "root", "Refactor"), testing_conversation::session("s2", "r2", "Other")};
    m.chains = {testing_conversation::chain("root", "s"), testing_conversation::chain("child", "s", "root"), testing_conversation::chain("r2", "s2")};
    m.promptHistory = {"first prompt", "second prompt"};
    // An index equal to the number of prompts means nobody is browsing. With two prompts that is
    // 2, and the first alt+up goes to index 1, "second prompt".
    m.historyIndex = 2;
  }

  // Marks the root's history as complete so that paging up has nothing to fetch. The child gets no
  // such mark, and switching to it is expected to return loadHistory.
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
  // Session s has two chains, so tab and shift+tab both go from root to child, one forward and one
  // wrapping backward; r2 belongs to s2 and is not in the cycle.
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
         // The loop sets resumeIndex to 4 before each key, so 0 here shows that ctrl+r put it
         // back.
         EXPECT_EQ(m.resumeIndex, 0);
       }},
      {"ctrl+p", {"loadCatalog"}, [](const Model& m) { EXPECT_EQ(m.mode, modeProvider); }},
      {"ctrl+g", {"loadSettings", "loadAuthTokenStatus"},
       [](const Model& m) {
         EXPECT_EQ(m.mode, modeSettings);
         EXPECT_EQ(m.settingsSearch.value(), "");
       }},
      {"ctrl+f", {},
       [](const Model& m) {
         EXPECT_EQ(m.mode, modeActivity);
         EXPECT_TRUE(m.activitySearching);
         EXPECT_TRUE(m.activitySearch.focused());
       }},
      {"ctrl+y", {}, [](const Model& m) { EXPECT_EQ(m.status, "Nothing available to copy"); }},
      {"enter", {}, [](const Model& m) { EXPECT_FALSE(m.busy); }},  // nothing to send
      {"up", {"cursorBlink"}, [](const Model& m) { EXPECT_EQ(m.sidebarPreviewIndex, 0); }},  // attached: the composer's
      {"x", {"cursorBlink"}, [](const Model& m) { EXPECT_EQ(m.input.value(), "x"); }},
  };
  for (const Case& c : cases) {
    // Each case starts from a new Model, so that a panel or text from the case before cannot
    // swallow the key. SetUp must follow the assignment, and attach() must follow SetUp because it
    // reads m.sessions[0].
    m = testing_model::newModel(peer.transport());
    SetUp();
    attach();
    m.resumeIndex = 4;
    EXPECT_EQ(press(c.key), c.commands) << c.key;
    // Calling an empty std::function throws, so the cases with nullptr check just their commands.
    if (c.check) c.check(m);
  }
}

// The pasted texts spell the names of bound keys, so the binding has to be refused because the
// message is a paste. An unchanged mode and chain show that neither ctrl+r nor tab took effect.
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

TEST_F(MainKeysTest, CtrlVReadsTheClipboard) {
  EXPECT_EQ(press("ctrl+v"), Labels{"clipboard"});
  EXPECT_EQ(m.status, "Reading system clipboard...");
  // The key itself inserts nothing; it sets the status and hands the reading to the returned
  // command.
  EXPECT_EQ(m.input.value(), "");
}

TEST_F(MainKeysTest, CtrlYCopiesTheLatestReply) {
  attach();
  // The reply is not the newest node: n2, a perception, follows it, so the search has to look past
  // the end of the list to find text to copy.
  m.nodes["root"] = {testing_node::node("root", "n1", 1, "transmission", {{"text", "the answer"}}),
                     testing_node::node("root", "n2", 2, "perception", {{"text", "thanks"}})};
  EXPECT_EQ(press("ctrl+y"), Labels{"copyText"});
  EXPECT_EQ(m.status, "Copying latest response...");
  EXPECT_EQ(m.input.value(), "");
}

TEST_F(MainKeysTest, APasteOfExistingPathsAttachesThem) {
  base::TempDirForTests dir("ozmira-paste-");
  // The relative names in the first paste resolve against this directory; the last paste uses an
  // absolute path instead.
  m.cwd = dir.path();
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) std::ofstream(dir.path() + "/" + name) << name;
  const int64_t before = m.viewport.height();

  EXPECT_EQ(labels(handleKey(m, term::makePaste("a.txt\nb.txt\n"))), Labels{});
  EXPECT_EQ(m.status, "Attached 2 file(s)");
  EXPECT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.input.value(), "");
  // Two attachments take two rows from the timeline.
  EXPECT_EQ(m.viewport.height(), before - 2);

  // Text that names no file stays text, also when it mentions one.
  handleKey(m, term::makePaste("see a.txt"));
  EXPECT_EQ(m.input.value(), "see a.txt");
  EXPECT_EQ(m.attachments.size(), 2u);

  // Sixteen empty attachments fill the limit, so c.txt, which does exist, would be the
  // seventeenth. It is refused, and its path does not fall back to being typed as text.
  m.attachments.resize(16);
  m.input.setValue("");
  handleKey(m, term::makePaste(dir.path() + "/c.txt"));
  EXPECT_EQ(m.status, "attachment limit reached · 16 files");
  EXPECT_EQ(m.input.value(), "");
}

// The index goes 2, 1, 0 with two alt+up and back to 1 with alt+down. Typing "!" edits the
// recalled prompt and sets the index to 2 again, so the edited text counts as a new draft that
// alt+down leaves alone.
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
  // Spaces alone count as blank, so the sidebar still gets the keys, and enter leaves the spaces
  // where they were.
  m.input.setValue("   ");
  EXPECT_EQ(press("down"), Labels{"loadHistory"});
  EXPECT_EQ(m.sidebarPreviewIndex, 1);
  // Moving the highlight already makes the row's chain current and asks for its history; resuming
  // waits for enter.
  EXPECT_EQ(m.chainID, "root");
  EXPECT_EQ(press("enter"), Labels{"resume"});
  EXPECT_EQ(m.input.value(), "   ");

  // Busy, typed text or a pending attachment: the keys go on to the composer.
  const auto notBlank = {std::function<void()>([&] { m.busy = true; }),
                         std::function<void()>([&] { m.input.setValue("hi"); }),
                         std::function<void()>([&] { m.attachments.push_back(protocol::Attachment{}); })};
  // All three conditions are cleared first, so each round tests one reason for leaving the sidebar
  // alone.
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
  // Whitespace is trimmed to an empty prompt, and the attachment alone is enough to send.
  m.input.setValue("  \n ");
  m.attachments.push_back(protocol::Attachment{});
  EXPECT_EQ(press("enter"), Labels{"sendMessage"});
  EXPECT_EQ(m.pendingPrompt, "");
  EXPECT_EQ(m.pendingAttachments.size(), 1u);
  EXPECT_EQ(m.pendingDraftKey, "chain:root");

  // The send above leaves the model busy, and nothing resets it here. Plain text and slash
  // commands alike must then stay in the composer.
  for (const char* text : {"more", "/help"}) {
    m.input.setValue(text);
    EXPECT_EQ(press("enter"), Labels{}) << text;
    EXPECT_EQ(m.input.value(), text);
  }
}

TEST_F(MainKeysTest, PaletteKeysMoveWrappingAndComplete) {
  attach();
  m.input.setValue("/co");  // /config, /copy, /context
  struct Step {
    const char* key;
    int64_t index;
  };
  // With three rows, down from 2 wraps to 0 and up from 0 wraps to 2. The closing shift+tab moves
  // to 1, which leaves /copy highlighted for the completion below.
  for (const Step& step : {Step{"down", 1}, Step{"down", 2}, Step{"down", 0}, Step{"up", 2}, Step{"shift+tab", 1}}) {
    EXPECT_EQ(press(step.key), Labels{}) << step.key;
    EXPECT_EQ(m.commandIndex, step.index) << step.key;
    EXPECT_EQ(m.chainID, "root") << step.key;  // shift+tab moves the highlight, not the chain
  }
  EXPECT_EQ(press("tab"), Labels{});
  EXPECT_EQ(m.input.value(), "/copy ");  // takes an argument: its rows come next
  EXPECT_EQ(m.commandIndex, 0);
  EXPECT_EQ(m.chainID, "root");
  // Completing /copy put the highlight back to 0, so one down reaches the second argument row,
  // "code"; right completes it as tab does.
  press("down");
  EXPECT_EQ(press("right"), Labels{});
  EXPECT_EQ(m.input.value(), "/copy code");

  // Without rows the keys are the main screen's again.
  m.input.setValue("/copy code and more");
  EXPECT_EQ(press("tab"), Labels{"loadHistory"});
  EXPECT_EQ(m.chainID, "child");
}

TEST_F(MainKeysTest, EnterRunsTheHighlightedRowOrTheSlashText) {
  attach();
  struct Case {
    const char* typed;
    int64_t index;
    tui::mode mode;
    const char* status;
  };
  const Case cases[] = {
      {"/he", 0, modeHelp, ""},                                // the row of the prefix
      {"/co", 2, modeWorkspaceContext, "Refreshing project context..."},  // the highlighted row, not the first
      {"  /HELP  ", 0, modeHelp, ""},
      {"/", 5, modeMain, ""},                                  // "/" lists every command: row 5 is /memory
      {"/stop", 0, modeMain, "Stopping current chain..."},
  };
  for (const Case& c : cases) {
    m.mode = modeMain;
    m.busy = false;
    m.status.clear();
    m.input.setValue(c.typed);
    m.commandIndex = c.index;
    // A saved draft is planted for the chain, so its absence after enter shows that running a
    // command removes it.
    m.drafts[draftKey(m)] = composerDraft{c.typed, {}};
    press("enter");
    EXPECT_EQ(m.input.value(), "") << c.typed;
    EXPECT_EQ(m.commandIndex, 0) << c.typed;
    EXPECT_FALSE(m.drafts.contains(draftKey(m))) << c.typed;
    // For "/" the table's modeMain is not used: row 5 opens the memory panel, so modeMemory is
    // expected instead.
    EXPECT_EQ(m.mode, std::string_view(c.typed) == "/" ? modeMemory : c.mode) << c.typed;
    EXPECT_EQ(m.status, c.status) << c.typed;
  }
  EXPECT_EQ(m.promptHistory, (std::vector<std::string>{"first prompt", "second prompt"}));  // commands are not kept
}

// The text must survive exactly as typed, outer spaces and case included, and its saved draft with
// it. It is neither sent as a message nor added to the prompt history.
TEST_F(MainKeysTest, AnUnknownCommandStaysInTheComposerToBeCorrected) {
  attach();
  for (const char* typed : {"/etc/hosts is wrong", "/zzz", "  /HLEP me  "}) {  // no palette row for any
    m.status.clear();
    m.input.setValue(typed);
    m.drafts[draftKey(m)] = composerDraft{typed, {}};
    EXPECT_EQ(press("enter"), Labels{}) << typed;
    EXPECT_EQ(m.status, "Unknown command · /help") << typed;
    EXPECT_EQ(m.input.value(), typed) << typed;
    EXPECT_TRUE(m.drafts.contains(draftKey(m))) << typed;
    EXPECT_EQ(m.mode, modeMain) << typed;
    EXPECT_FALSE(m.busy) << typed;
  }
  EXPECT_EQ(m.promptHistory, (std::vector<std::string>{"first prompt", "second prompt"}));
}

// The highlight is pulled back to the last row when the list shrinks: "/cop" leaves one row, so 2
// becomes 0, and "/co" leaves three, so 3 becomes 2.
TEST_F(MainKeysTest, TypingKeepsTheHighlightInsideTheRows) {
  m.input.setValue("/co");
  m.commandIndex = 2;
  press("p");  // "/cop": only /copy
  EXPECT_EQ(m.commandIndex, 0);
  m.input.setValue("/c");
  m.commandIndex = 3;
  press("o");
  EXPECT_EQ(m.commandIndex, 2);
}

TEST_F(MainKeysTest, TheTimelineGivesWayToThePaletteRows) {
  attach();
  // Nodes are put straight into the model, so refreshViewport has to run before the viewport knows
  // of them.
  for (int i = 1; i <= 80; ++i) m.nodes["root"].appendNode(testing_node::node("root", "n" + std::to_string(i), i));
  refreshViewport(m);
  ASSERT_TRUE(m.viewport.atBottom());
  const int full = m.viewport.height();
  press("/");
  // The palette takes at most five rows here: "/" lists at least six commands, since index 5 runs
  // /memory, yet the timeline shrinks by five.
  EXPECT_EQ(m.viewport.height(), full - 5);
  EXPECT_TRUE(m.viewport.atBottom());  // the newest lines stay in view
  press("c");
  press("o");  // three rows
  EXPECT_EQ(m.viewport.height(), full - 3);
  press("enter");  // /config opens its panel; the composer is empty again
  EXPECT_EQ(m.viewport.height(), full);
}

}  // namespace
}  // namespace ozmira::tui
