/*
 * Checks the composer's drafts, pending submission, prompt history and drawing. The state tests
 * set fields on a Model directly, call one or two functions and read the fields back, with focus()
 * playing the part of a chain switch. The box tests need no model: they strip the styles to
 * compare text and widths, or decode cells to compare colours. The last tests join both halves and
 * check that the rows counted for the layout equal the rows drawn.
 */
#include "tui/shell/composer.h"

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/lines.h"
#include "text/width.h"
#include "tui/state/model_test_support.h"
#include "tui/kit/palette.h"
#include "tui/shell/timeline_viewport.h"

namespace ozmira::tui {
namespace {

protocol::Attachment attachment(std::string path) {
  protocol::Attachment a;
  a.Path = std::move(path);
  a.Name = a.Path;
  a.Category = "text";
  return a;
}

// The session's own chain may differ from the chain now in view; the tests pass "root" here and
// "c9" to attachSentConversation.
protocol::Session session(std::string id, std::string chain) {
  protocol::Session s;
  s.ID = std::move(id);
  s.ChainID = std::move(chain);
  return s;
}

class ComposerTest : public ::testing::Test {
 protected:
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  // Focus another conversation the way a chain switch does.
  void focus(const std::string& chainID) {
    // The draft key follows chainID, so stashing after the switch would file the old text under
    // the new chain.
    stashDraft(m);
    m.chainID = chainID;
    restoreDraft(m);
  }
};

TEST_F(ComposerTest, DraftKeys) {
  EXPECT_EQ(draftKey(m), "new:/work/project");
  m.chainID = "c1";
  EXPECT_EQ(draftKey(m), "chain:c1");
}

TEST_F(ComposerTest, BlankDraftsAreKeptAsTyped) {
  m.chainID = "a";
  // Three blanks are not an empty draft: the text is tested untrimmed, so it survives the trip to
  // b and back.
  m.input.setValue("   ");
  focus("b");
  EXPECT_EQ(m.input.value(), "");
  ASSERT_TRUE(m.drafts.contains("chain:a"));
  focus("a");
  EXPECT_EQ(m.input.value(), "   ");
}

TEST_F(ComposerTest, ADraftLivesWhileItHoldsTextOrAttachments) {
  m.chainID = "a";
  // Attachments alone keep a draft alive. Once they are gone too, the next stash deletes the entry
  // instead of storing an empty one.
  m.attachments = {attachment("/tmp/x")};
  stashDraft(m);
  ASSERT_TRUE(m.drafts.contains("chain:a"));
  EXPECT_EQ(m.drafts["chain:a"].Text, "");
  EXPECT_EQ(m.drafts["chain:a"].Attachments.size(), 1u);

  m.attachments.clear();
  stashDraft(m);
  EXPECT_FALSE(m.drafts.contains("chain:a"));
}

TEST_F(ComposerTest, RestoringAMissingDraftEmptiesTheComposerAndEndsBrowsing) {
  m.promptHistory = {"one"};
  // Index 0 with one entry means a walk is under way. The restore moves it to 1, the history's
  // size, and drops the saved text.
  m.historyIndex = 0;
  m.historyScratch = "typed";
  m.input.setValue("stale");
  m.attachments = {attachment("/a")};
  restoreDraft(m);
  EXPECT_EQ(m.input.value(), "");
  EXPECT_TRUE(m.attachments.empty());
  EXPECT_EQ(m.historyIndex, 1);
  EXPECT_EQ(m.historyScratch, "");
}

TEST_F(ComposerTest, RestoringADraftWithAttachmentsMakesRoomForTheirRows) {
  m.width = 130;
  m.height = 40;
  resize(m);
  // The height with no extra rows. Chain a's two attachments later take two rows from it, which
  // holds only if the restore lays out again after loading them.
  const int bare = m.viewport.height();
  m.chainID = "a";
  m.attachments = {attachment("/x"), attachment("/y")};
  focus("b");
  EXPECT_EQ(m.viewport.height(), bare) << "chain b has no draft";
  focus("a");
  ASSERT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.viewport.height(), bare - 2);
}

TEST_F(ComposerTest, TextTypedDuringTheFirstSendMovesIntoTheNewChain) {
  // Mimics the first send of a new conversation: the prompt is pending while the composer already
  // holds the next text.
  m.pendingDraftKey = draftKey(m);
  m.pendingPrompt = "hello";
  m.input.setValue("and then");
  attachSentConversation(m, session("s1", "root"), "c9");
  clearPendingSubmission(m);

  ASSERT_TRUE(m.session);
  EXPECT_EQ(m.session->ID, "s1");
  // The chain argument decides the focus, not the session's ChainID, "root".
  EXPECT_EQ(m.chainID, "c9");
  EXPECT_EQ(m.input.value(), "and then");
  // The draft is moved, not copied, and it stays stored under the new key after the composer loads
  // it.
  EXPECT_FALSE(m.drafts.contains("new:/work/project"));
  EXPECT_TRUE(m.drafts.contains("chain:c9"));
  EXPECT_EQ(m.sidebarMarqueeKey, "c9");
  EXPECT_TRUE(m.pendingPrompt.empty());
}

TEST_F(ComposerTest, AttachingResetsTheFocusStateOfTheChain) {
  m.toolFocusKey = "tool:1";
  m.followTail = false;
  m.unread["c9"] = 4;
  m.sidebarMarqueeKey = "old";
  m.sidebarTitleOffset = 12;
  // The composer is empty, so the stash stores nothing and the restore adds no entry, which leaves
  // drafts empty.
  attachSentConversation(m, session("s1", "root"), "c9");
  EXPECT_TRUE(m.toolFocusKey.empty());
  EXPECT_TRUE(m.followTail);
  EXPECT_FALSE(m.unread.contains("c9"));
  EXPECT_EQ(m.sidebarTitleOffset, 0);
  EXPECT_EQ(m.input.value(), "");
  EXPECT_TRUE(m.drafts.empty());
}

TEST_F(ComposerTest, FailedSendRestoresThePromptOnlyIntoAnUntouchedComposer) {
  struct Case {
    std::string name;
    std::string typedSince;
    std::string chainAfter;
    std::string want;
  };
  for (const Case& c : {Case{"untouched", "", "", "fix it"}, Case{"typed since", "new text", "", "new text"},
                        Case{"other chain", "", "elsewhere", ""}}) {
    Model s = testing_model::newModel(peer.transport());
    // Taken while the chain is still empty. In the third case chainID then changes, the keys
    // differ, and the prompt must not appear there.
    s.pendingDraftKey = draftKey(s);
    s.pendingPrompt = "fix it";
    s.pendingAttachments = {attachment("/a")};
    s.attachments = {attachment("/a")};
    s.input.setValue(c.typedSince);
    s.chainID = c.chainAfter;
    restoreFailedSubmission(s);
    EXPECT_EQ(s.input.value(), c.want) << c.name;
    EXPECT_TRUE(s.pendingPrompt.empty()) << c.name;
    EXPECT_TRUE(s.pendingDraftKey.empty()) << c.name;
    EXPECT_TRUE(s.pendingAttachments.empty()) << c.name;
    EXPECT_EQ(s.attachments.size(), 1u) << c.name;  // never removed by a failure
  }
}

TEST_F(ComposerTest, SuccessRemovesOnlyTheSentAttachments) {
  m.attachments = {attachment("/a"), attachment("/b"), attachment("/c")};
  // Listed in another order than the composer's, to show that matching goes by path and not by
  // position.
  m.pendingAttachments = {attachment("/c"), attachment("/a")};
  removeSubmittedAttachments(m);
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].Path, "/b");
}

TEST_F(ComposerTest, RememberPrompt) {
  struct Case {
    std::string name;
    std::vector<std::string> sent;
    std::vector<std::string> want;
  };
  for (const Case& c : {
           Case{"twice in a row", {"a", "a"}, {"a"}},
           Case{"again later", {"a", "b", "a"}, {"a", "b", "a"}},
           Case{"trimmed", {"  a \n"}, {"a"}},
           Case{"blank", {" \t "}, {}},
       }) {
    Model s = testing_model::newModel(peer.transport());
    for (const auto& text : c.sent) rememberPrompt(s, text);
    EXPECT_EQ(s.promptHistory, c.want) << c.name;
    // The blank case returns before the index is reset, so its 0 is the new model's starting
    // value.
    EXPECT_EQ(s.historyIndex, static_cast<int64_t>(c.want.size())) << c.name;
  }
}

TEST_F(ComposerTest, TheHundredAndFirstPromptDropsTheOldest) {
  // p1 is the entry dropped, and the index ends at 100, the capped size, not 101.
  for (int i = 1; i <= 101; ++i) rememberPrompt(m, "p" + std::to_string(i));
  ASSERT_EQ(m.promptHistory.size(), 100u);
  EXPECT_EQ(m.promptHistory.front(), "p2");
  EXPECT_EQ(m.promptHistory.back(), "p101");
  EXPECT_EQ(m.historyIndex, 100);
}

TEST_F(ComposerTest, BrowsingComesBackToTheUnsentText) {
  rememberPrompt(m, "first");
  rememberPrompt(m, "second");
  m.input.setValue("draft");
  m.commandIndex = 2;

  // The index starts at 2. Two steps back reach 1 and 0, and the third is refused; two steps
  // forward reach 1 and 2, where the saved "draft" returns.
  EXPECT_TRUE(browsePromptHistory(m, -1));
  EXPECT_EQ(m.input.value(), "second");
  EXPECT_EQ(m.commandIndex, 0);
  EXPECT_TRUE(browsePromptHistory(m, -1));
  EXPECT_EQ(m.input.value(), "first");
  EXPECT_FALSE(browsePromptHistory(m, -1));  // past the oldest
  EXPECT_EQ(m.input.value(), "first");
  EXPECT_TRUE(browsePromptHistory(m, +1));
  EXPECT_TRUE(browsePromptHistory(m, +1));
  EXPECT_EQ(m.input.value(), "draft");
  EXPECT_FALSE(browsePromptHistory(m, +1));  // past the newest
  EXPECT_EQ(m.input.value(), "draft");
}

TEST_F(ComposerTest, BrowsingRefusals) {
  EXPECT_FALSE(browsePromptHistory(m, -1));  // empty history
  rememberPrompt(m, "one");
  EXPECT_FALSE(browsePromptHistory(m, 0));
  // 7 exceeds the size, 1, so the index is first set to 1, the typed text is saved, and the step
  // lands on 0.
  m.historyIndex = 7;  // out of range counts as not browsing
  m.input.setValue("typed");
  EXPECT_TRUE(browsePromptHistory(m, -1));
  EXPECT_EQ(m.historyScratch, "typed");
  EXPECT_EQ(m.historyIndex, 0);
}

TEST(ComposerBox, BordersAndRowsFillTheWidth) {
  const std::string box = composerBox("hello", 40);
  // At width 40 the inside is 36 cells: "hello" takes 5 and leaves 31 blanks. The bottom row has
  // 38 dashes, because it also spans the blank inside each side frame.
  const std::vector<std::string> want = {
      "╭─ Message " + std::string() + "────────────" + " enter to send ─╮",
      "│ hello" + std::string(31, ' ') + " │",
      "│ " + std::string(36, ' ') + " │",
      "│ " + std::string(36, ' ') + " │",
      "╰──────────────────────────────────────╯",
  };
  const std::string plain = text::strip(box);
  std::vector<std::string> rows;
  for (size_t start = 0;;) {
    // On the last row find returns npos. The count is then larger than what is left, so substr
    // takes the rest and the loop ends.
    const size_t end = plain.find('\n', start);
    rows.push_back(plain.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(rows, want);
  for (const auto& row : rows) EXPECT_EQ(text::stringWidth(row), 40) << row;
}

TEST(ComposerBox, LongLinesAreCutWithoutMarkAndOnlyThreeShow) {
  // The fifty x's are cut to 36 with no dots added, and "d" is the fourth line of a three-row box.
  const std::string plain = text::strip(composerBox(std::string(50, 'x') + "\nb\nc\nd", 40));
  EXPECT_NE(plain.find("│ " + std::string(36, 'x') + " │"), std::string::npos);
  EXPECT_EQ(plain.find("..."), std::string::npos);
  EXPECT_NE(plain.find("│ c"), std::string::npos);
  EXPECT_EQ(plain.find("│ d"), std::string::npos);
}

TEST(ComposerBox, NarrowWidthsKeepTheInnerFloorButNotTheScreen) {
  // The inner width stays at 12, which makes rows of 16 cells or more; each is then cut to 10.
  const std::string plain = text::strip(composerBox("", 10));
  for (size_t start = 0;;) {
    const size_t end = plain.find('\n', start);
    EXPECT_EQ(text::stringWidth(plain.substr(start, end - start)), 10);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

TEST(ComposerBox, Styles) {
  // Set here because this test has no fixture and compares exact colours.
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
  const text::CellGrid grid = text::decodeCells(composerBox("hi", 40));
  EXPECT_EQ(grid.at(0, 0).foreground, text::SgrColor::of(colorDim));
  // Column 3 is the M: two frame cells and a blank come before it.
  EXPECT_TRUE(grid.at(0, 3).bold);  // " Message "
  EXPECT_EQ(grid.at(0, 3).foreground, text::SgrColor::of(colorAccent));
  EXPECT_EQ(grid.at(1, 0).foreground, text::SgrColor::of(colorDim));
}

TEST_F(ComposerTest, ViewIsTheBoxHighWithoutAttachments) {
  // 36 is the box's inner width at 40. The box has five rows, so four line breaks.
  m.input.setWidth(36);
  const std::string plain = text::strip(composerView(m, 40));
  EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 4);
  EXPECT_NE(plain.find("Ask Ozmira to inspect"), std::string::npos);
  EXPECT_EQ(composerExtraRows(m), 0);
}

TEST_F(ComposerTest, AttachmentRowsSitAboveTheBox) {
  // One and three attachments get a row each; four and sixteen show the cap of three.
  for (int n : {1, 3, 4, 16}) {
    m.attachments.clear();
    for (int i = 0; i < n; ++i) m.attachments.push_back(attachment("/f" + std::to_string(i)));
    const int64_t extra = composerExtraRows(m);
    EXPECT_EQ(extra, std::min(n, 3)) << n;
    const std::string plain = text::strip(composerView(m, 60));
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), extra + 4) << n;
    size_t boxStart = 0;
    // Skips one line break per extra row, which leaves boxStart on the first byte of the box.
    for (int64_t row = 0; row < extra; ++row) boxStart = plain.find('\n', boxStart) + 1;
    EXPECT_EQ(plain.compare(boxStart, std::string("╭─ Message").size(), "╭─ Message"), 0) << n;
  }
}

TEST_F(ComposerTest, PaletteRowsSitAboveTheAttachmentRows) {
  m.input.setValue("/co");  // three palette rows
  m.attachments = {attachment("/f1")};
  EXPECT_EQ(composerExtraRows(m), 4);
  const std::string plain = text::strip(composerView(m, 60));
  const auto lines = text::splitLines(plain);
  ASSERT_EQ(lines.size(), 4u + 5u);
  EXPECT_TRUE(lines[0].starts_with("› /config"));
  EXPECT_TRUE(lines[2].starts_with("  /context"));
  EXPECT_NE(lines[3].find("f1"), std::string::npos);
  EXPECT_TRUE(lines[4].starts_with("╭─ Message"));

  // Six suggestions and four attachments add 5 + 3 rows.
  m.input.setValue("/s");  // /setting /skills /skill /search /stop /shutdown
  for (int i = 2; i <= 4; ++i) m.attachments.push_back(attachment("/f" + std::to_string(i)));
  EXPECT_EQ(composerExtraRows(m), 8);
}

}  // namespace
}  // namespace ozmira::tui
