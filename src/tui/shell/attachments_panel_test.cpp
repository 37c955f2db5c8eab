/*
 * Tests the attachment list and details on a bare model, without any peer. Key and mouse tests
 * call the handlers and check the mode, the selection and the remaining attachments; drawing tests
 * decode the rendered screen into cells and compare the part covered by the frame. The fixture
 * starts each test with three attachments on an 80 × 24 screen, where the default frame is 66 × 18
 * at column 7, row 3. The row and column numbers in the drawing tests follow from that frame.
 */
#include "tui/shell/attachments_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/model.h"

namespace ozmira::tui {
namespace {

using testing_cells::cellOf;
using testing_cells::rectRows;

// Builds an attachment with every field the details panel shows. The hint is long enough to need
// two lines in both golden frames, and two tools make the separator between them appear.
protocol::Attachment attachment(std::string name, std::string category, int64_t size, bool directory = false) {
  protocol::Attachment a;
  a.Kind = directory ? "directory" : "file";
  // Must come before the move in the next line, which takes the text out of `name`.
  a.Path = "/work/project/" + name;
  a.Name = std::move(name);
  a.Category = std::move(category);
  a.MIMEType = directory ? "inode/directory" : "text/plain; charset=utf-8";
  a.SizeBytes = size;
  a.IsDirectory = directory;
  a.HandlingHint = "Read with repository-aware file tools, respect encoding, and inspect related code before editing.";
  a.PreferredTools = {"read_file", "terminal"};
  return a;
}

class AttachmentsPanelTest : public ::testing::Test {
 protected:
  // Sets the screen size and the list but neither the mode nor the selection, so tests set those
  // themselves. It is also called again within a test to get the full list back.
  void SetUp() override {
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    m.width = 80;
    m.height = 24;
    m.attachments = {attachment("main.go", "code", 1536), attachment("docs", "directory", 4096, true),
                     attachment("notes.md", "text", 12)};
  }

  // Collects the names, not the paths, in list order, so a removal can be checked by what is left.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& a : m.attachments) out.push_back(a.Name);
    return out;
  }
  // Sends the key to the handler of the mode the model is in at that moment, so a run of presses
  // follows the mode changes from list to details and back. Any mode other than the list goes to
  // the details handler.
  void press(const std::string& key) {
    const term::KeyMsg msg = term::makeKey(key);
    if (m.mode == modeAttachments) {
      handleAttachmentsKey(m, msg);
    } else {
      handleAttachmentKey(m, msg);
    }
  }

  Model m;
};

TEST(AttachmentModalGeometry, TheDefaultRectangleAtMost88By22) {
  struct Case {
    int width, height;
    modalRect rect;
  };
  // Rectangles read column, row, width, height. At 200 × 60 both caps apply and centring gives
  // (200 - 88) / 2 = 56 and (60 - 22) / 2 = 19; at 80 × 24 the default 66 × 18 is below both caps
  // and stays as it is; at 100 × 40 only the height is capped.
  const Case cases[] = {
      {200, 60, {56, 19, 88, 22}},
      {80, 24, {7, 3, 66, 18}},
      {100, 40, {9, 9, 82, 22}},  // narrower already
  };
  for (const Case& c : cases) {
    EXPECT_EQ(attachmentModalGeometryFor(c.width, c.height), c.rect) << c.width << "x" << c.height;
  }
}

TEST_F(AttachmentsPanelTest, ListKeys) {
  m.mode = modeAttachments;
  m.attachmentIndex = 0;
  press("k");  // wraps to the last
  EXPECT_EQ(m.attachmentIndex, 2);
  // The wrap works at the other end too: down from index 2 of 3 lands on 0.
  press("down");
  EXPECT_EQ(m.attachmentIndex, 0);
  press("j");
  EXPECT_EQ(m.attachmentIndex, 1);
  press("x");  // ignored
  EXPECT_EQ(m.mode, modeAttachments);
  press("enter");
  EXPECT_EQ(m.mode, modeAttachment);
  // The list records itself as the place to return to, which is why the esc below leads back to it
  // and only the q after that reaches the main screen.
  EXPECT_EQ(m.attachmentBackMode, modeAttachments);
  EXPECT_EQ(m.attachmentIndex, 1);
  press("esc");
  EXPECT_EQ(m.mode, modeAttachments);
  press("q");
  EXPECT_EQ(m.mode, modeMain);
}

TEST_F(AttachmentsPanelTest, RemovingFromTheListKeepsItOpenUntilItIsEmpty) {
  m.mode = modeAttachments;
  // Starts on the last entry, the case where the index has to move: with two left, 2 is out of
  // range and becomes 1.
  m.attachmentIndex = 2;
  press("d");
  EXPECT_EQ(paths(), (std::vector<std::string>{"main.go", "docs"}));
  EXPECT_EQ(m.attachmentIndex, 1);
  EXPECT_EQ(m.status, "Attachment removed");
  EXPECT_EQ(m.mode, modeAttachments);
  // Removes docs at index 1, which moves the selection to 0, where the next key removes main.go
  // and so empties the list and closes it. The three keys used here all count as delete.
  press("backspace");
  press("delete");
  EXPECT_TRUE(m.attachments.empty());
  EXPECT_EQ(m.attachmentIndex, 0);
  EXPECT_EQ(m.mode, modeMain);
}

TEST_F(AttachmentsPanelTest, EnterOnNothingDoesNothing) {
  m.mode = modeAttachments;
  // An index past the three entries: enter is handled, but nothing opens and the list stays on
  // screen.
  m.attachmentIndex = 7;
  press("enter");
  EXPECT_EQ(m.mode, modeAttachments);
  m.attachments.clear();
  // With no entries even index 0 is out of range, so enter has nothing to open here either.
  m.attachmentIndex = 0;
  press("enter");
  EXPECT_EQ(m.mode, modeAttachments);
}

TEST_F(AttachmentsPanelTest, RemovingInTheDetailsGoesBackWhereTheyCameFrom) {
  struct Case {
    mode back;
    size_t attachments;
    mode after;
  };
  // Each case gives the mode to return to, the number of attachments before the removal and the
  // mode expected after it. The list comes back only if the details came from it and something is
  // left.
  const Case cases[] = {
      {modeAttachments, 3, modeAttachments},
      {modeAttachments, 1, modeMain},  // nothing left to list
      {modeMain, 3, modeMain},
  };
  for (const Case& c : cases) {
    // The case before removed an attachment and may have cut the list, so the three entries are
    // put back first.
    SetUp();
    m.attachments.resize(c.attachments);
    openAttachmentDetail(m, 0, c.back);
    ASSERT_EQ(m.mode, modeAttachment);
    press("d");
    EXPECT_EQ(m.attachments.size(), c.attachments - 1);
    EXPECT_EQ(m.status, "Attachment removed");
    EXPECT_EQ(m.mode, c.after) << c.back << " " << c.attachments;
  }
}

TEST_F(AttachmentsPanelTest, DetailsOfAnAttachmentNoLongerThere) {
  openAttachmentDetail(m, 2, modeAttachments);
  // Drops the entry at index 2 behind the panel's back, leaving the stored index one past the end.
  m.attachments.resize(2);
  EXPECT_NE(text::decodeCells(attachmentModalView(m)).text().find("This attachment is no longer available."),
            std::string::npos);
  m.status = "before";
  // Nothing is removed and the status keeps its text, because the index is refused before either
  // changes. The panel still closes, and with two attachments left it goes back to the list.
  press("d");
  EXPECT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.status, "before");
  EXPECT_EQ(m.mode, modeAttachments);
}

TEST_F(AttachmentsPanelTest, DetailsKeysThatLeave) {
  // Enter leaves the details as esc and q do, though in the list it opens them. None of the three
  // may touch the attachments.
  for (const std::string key : {"esc", "q", "enter"}) {
    openAttachmentDetail(m, 1, modeMain);
    press(key);
    EXPECT_EQ(m.mode, modeMain) << key;
    EXPECT_EQ(m.attachments.size(), 3u);
  }
  // Index 3 is one past the last of three, so the call changes nothing and the mode stays the main
  // one left by the loop.
  openAttachmentDetail(m, 3, modeAttachments);  // outside the list
  EXPECT_EQ(m.mode, modeMain);
}

TEST_F(AttachmentsPanelTest, AClickOnAListRowOpensItsDetails) {
  m.mode = modeAttachments;
  const modalRect rect = modalGeometryFor(80, 24);
  // The frame of 18 rows has 18 - 8 = 10 list rows, so row 3 passes the check of the body and is
  // refused only because there are three entries.
  handleAttachmentsMouse(m, rect, 3);  // below the last entry
  EXPECT_EQ(m.mode, modeAttachments);
  handleAttachmentsMouse(m, rect, -1);
  EXPECT_EQ(m.mode, modeAttachments);
  // All entries fit, so the window starts at 0 and row 1 is the attachment at index 1.
  handleAttachmentsMouse(m, rect, 1);
  EXPECT_EQ(m.mode, modeAttachment);
  EXPECT_EQ(m.attachmentIndex, 1);
  EXPECT_EQ(m.attachmentBackMode, modeAttachments);
}

TEST_F(AttachmentsPanelTest, ListGolden) {
  m.mode = modeAttachments;
  m.attachmentIndex = 1;
  const text::CellGrid screen = text::decodeCells(attachmentsModalView(m));
  // The whole frame, borders included. Kinds and sizes end in the same column whatever their
  // length, and the directory shows "folder" although its size is 4096.
  const std::vector<std::string> want = {
      "╭────────────────────────────────────────────────────────────────╮",
      "│                                                                │",
      "│  Attachments                                                   │",
      "│  Review everything that will be sent with the next message     │",
      "│                                                                │",
      "│    ⌘  main.go                                    code · 1.5KB  │",
      "│    ▰  docs                                 directory · folder  │",
      "│    ≡  notes.md                                     text · 12B  │",
      "│                                                                │",
      "│                                                                │",
      "│                                                                │",
      "│                                                                │",
      "│                                                                │",
      "│                                                                │",
      "│                                                                │",
      "│  ↑↓ choose   enter details   d delete   esc close        ...   │",
      "│                                                                │",
      "╰────────────────────────────────────────────────────────────────╯",
  };
  EXPECT_EQ(rectRows(screen, 7, 3, 66, 18), want);
  // The frame starts at screen row 3 and docs is on its row 6, hence 9. The text alone cannot show
  // the selection, so its background is checked here.
  EXPECT_EQ(cellOf(screen, 9, "docs").background, text::SgrColor::of(colorSelectionBackground));
}

TEST_F(AttachmentsPanelTest, EmptyList) {
  m.mode = modeAttachments;
  m.attachments.clear();
  const text::CellGrid screen = text::decodeCells(attachmentsModalView(m));
  // Row 8 is the first body row: the message stands where the first entry would be.
  EXPECT_NE(testing_cells::columnOf(screen, 8, "No pending attachments."), -1);
}

TEST_F(AttachmentsPanelTest, ALongNameIsCutAndTheSizeStaysFlushRight) {
  m.mode = modeAttachments;
  // The meta text "text · 2.0KB" has 12 cells, so the name is held to 66 - 12 - 13 = 41 with its
  // tail. The line break in the name must not survive into the row.
  m.attachments = {attachment(std::string(200, 'n') + "\nsecond line.txt", "text", 2048)};
  const text::CellGrid screen = text::decodeCells(attachmentsModalView(m));
  const std::vector<std::string> rows = rectRows(screen, 7, 8, 66, 2);
  EXPECT_TRUE(rows[0].ends_with("...  text · 2.0KB  │")) << rows[0];
  // The row below the entry has only the frame's borders, so the second line of the name did not
  // spill over.
  EXPECT_EQ(rows[1], "│" + std::string(64, ' ') + "│");
}

TEST_F(AttachmentsPanelTest, DetailsGoldenAtTwoSizes) {
  openAttachmentDetail(m, 0, modeAttachments);
  // The path has 14 + 70 + 8 = 92 characters, more than the 82 cells inside the wide frame and the
  // 60 inside the narrow one, so it wraps or is cut in both.
  m.attachments[0].Path = "/work/project/" + std::string(70, 'p') + "/main.go";
  // The tall frame allows two path lines, so the whole path shows. The body has 13 lines in 14
  // rows, which leaves the one blank row above the footer. The wide separator between the tools
  // comes out of the wrapping with single blanks.
  const std::vector<std::string> large = {
      "╭──────────────────────────────────────────────────────────────────────────────────────╮",
      "│                                                                                      │",
      "│  Attachment Details                                                                  │",
      "│  Structured metadata sent to Ozmira                                                  │",
      "│                                                                                      │",
      "│  ⌘  main.go                                                                          │",
      "│   code    1.5KB   text/plain; charset=utf-8                                          │",
      "│                                                                                      │",
      "│  PATH                                                                                │",
      "│  /work/project/pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp  │",
      "│  pp/main.go                                                                          │",
      "│                                                                                      │",
      "│  RECOMMENDED HANDLING                                                                │",
      "│  Read with repository-aware file tools, respect encoding, and inspect related code   │",
      "│  before editing.                                                                     │",
      "│                                                                                      │",
      "│  PREFERRED TOOLS                                                                     │",
      "│  read_file · terminal                                                                │",
      "│                                                                                      │",
      "│  d / delete remove   enter / esc back                                                │",
      "│                                                                                      │",
      "╰──────────────────────────────────────────────────────────────────────────────────────╯",
  };
  m.width = 200;
  m.height = 60;
  EXPECT_EQ(rectRows(text::decodeCells(attachmentModalView(m)), 56, 19, 88, 22), large);
  // Here the path gets a single line, and what does not fit in its 60 cells is dropped. The hint
  // still shows in full, as it needs just the two lines allowed.
  const std::vector<std::string> small = {
      "╭────────────────────────────────────────────────────────────────╮",
      "│                                                                │",
      "│  Attachment Details                                            │",
      "│  Structured metadata sent to Ozmira                            │",
      "│                                                                │",
      "│  ⌘  main.go                                                    │",
      "│   code    1.5KB   text/plain; charset=utf-8                    │",
      "│                                                                │",
      "│  PATH                                                          │",
      "│  /work/project/pppppppppppppppppppppppppppppppppppppppppppppp  │",
      "│                                                                │",
      "│  RECOMMENDED HANDLING                                          │",
      "│  Read with repository-aware file tools, respect encoding, and  │",
      "│  inspect related code before editing.                          │",
      "│                                                                │",
      "│  PREFERRED TOOLS                                               │",
      "│  read_file · terminal                                          │",
      "│  d / delete remove   enter / esc back                          │",
      "│                                                                │",
      "╰────────────────────────────────────────────────────────────────╯",
  };
  // Twelve body lines in a body of ten rows: the frame grows by two and is
  // centred again.
  m.width = 80;
  m.height = 24;
  const text::CellGrid screen = text::decodeCells(attachmentModalView(m));
  // Twenty rows on a screen of 24 start at (24 - 20) / 2 = 2, one row higher than the default
  // frame of 18.
  EXPECT_EQ(rectRows(screen, 7, 2, 66, 20), small);
  // With the frame at row 2, the body begins on screen row 7 with the name in the colour of its
  // category; row 8 holds the chip and the facts, which are styled apart.
  EXPECT_EQ(cellOf(screen, 7, "main.go").foreground, text::SgrColor::of(colorBlue));
  EXPECT_TRUE(cellOf(screen, 7, "main.go").bold);
  EXPECT_EQ(cellOf(screen, 8, "code").background, text::SgrColor::of(colorSelectionBackground));
  EXPECT_EQ(cellOf(screen, 8, "1.5KB").foreground, text::SgrColor::of(colorMuted));
}

}  // namespace
}  // namespace ozmira::tui
