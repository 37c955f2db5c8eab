/*
 * Checks the attachment rows at three levels: the look chosen for a category, the row counts
 * against the lines really drawn, and the text and colours of single rows. Text checks strip the
 * escape sequences first and measure in cells, while the colour check decodes the styled output
 * into a grid. The fixture holds a model on which each test sets its own attachments before
 * drawing.
 */
#include "tui/shell/attachment_view.h"

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

// Splits at line feeds and keeps empty pieces, so an empty text gives one empty line, not none. At
// the last piece `end` is npos, and the huge count makes substr run to the end of the text.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

protocol::Attachment file(std::string name, std::string category, int64_t size, bool directory = false) {
  protocol::Attachment a;
  // The path is built while `name` still has its text; the next line moves it away.
  a.Path = "/p/" + name;
  a.Name = std::move(name);
  a.Category = std::move(category);
  a.SizeBytes = size;
  a.IsDirectory = directory;
  return a;
}

TEST(AttachmentAppearance, ByCategory) {
  EXPECT_EQ(attachmentAppearance("pdf").glyph, "▤");
  EXPECT_EQ(attachmentAppearance("pdf").color, colorRed);
  EXPECT_EQ(attachmentAppearance("directory").glyph, "▰");
  EXPECT_EQ(attachmentAppearance("spreadsheet").color, colorGreen);
  EXPECT_EQ(attachmentAppearance("PDF").glyph, "◇");  // compared exactly
  EXPECT_EQ(attachmentAppearance("").color, colorDim);
}

class AttachmentViewTest : public ::testing::Test {
 protected:
  // Declared before the model because members are initialised in this order and the model takes
  // its transport from the peer.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  void hold(int n) {
    m.attachments.clear();
    for (int i = 0; i < n; ++i) m.attachments.push_back(file("f" + std::to_string(i), "text", 10));
  }
};

TEST_F(AttachmentViewTest, RowsAndSummary) {
  struct Case {
    int count;
    int64_t rows, visible;
    std::string summary;
  };
  // The step from 3 to 4 attachments is the edge: the block stays at 3 rows, but the last one
  // turns into the summary, which then counts 2 attachments and not 1.
  for (const Case& c : {Case{0, 0, 0, ""}, Case{1, 1, 1, ""}, Case{3, 3, 3, ""},
                        Case{4, 3, 2, "  + 2 more attachments  ·  click or /attachments to review"},
                        Case{16, 3, 2, "  + 14 more attachments  ·  click or /attachments to review"}}) {
    hold(c.count);
    EXPECT_EQ(attachmentRows(m), c.rows) << c.count;
    EXPECT_EQ(attachmentVisibleCount(m), c.visible) << c.count;
    const std::string view = attachmentView(m, 80);
    if (c.count == 0) {
      EXPECT_EQ(view, "");
      // Splitting the empty view would give one empty line and fail the check for 0 rows.
      continue;
    }
    const auto rows = lines(text::strip(view));
    ASSERT_EQ(static_cast<int64_t>(rows.size()), c.rows) << c.count;
    for (const auto& row : rows) EXPECT_EQ(text::stringWidth(row), 80) << row;
    if (!c.summary.empty()) {
      EXPECT_EQ(rows.back().substr(0, c.summary.size()), c.summary);
    }
  }
}

TEST_F(AttachmentViewTest, RowText) {
  m.attachments = {file("notes.md", "text", 1536), file("src", "directory", 0, true)};
  const auto rows = lines(text::strip(attachmentView(m, 80)));
  // 1536 bytes are 1.5 times 1024. The text is compared up to the hint, which is looked for on its
  // own.
  EXPECT_EQ(rows[0].substr(0, rows[0].find("   click")), "  ≡  notes.md  ·  text  ·  1.5KB");
  EXPECT_NE(rows[0].find("   click for details"), std::string::npos);
  EXPECT_EQ(rows[1].substr(0, rows[1].find("   click")), "  ▰  src  ·  directory  ·  folder");
}

TEST_F(AttachmentViewTest, NarrowRowsStayOneLine) {
  m.attachments = {file("a-rather-long-file-name.txt", "text", 1)};
  struct Case {
    int width;
    int textCells;
  };
  // 20 - 6 leaves 14 cells for the label; 10 - 6 would leave 4, so the minimum of 8 applies and,
  // with the two blanks, fills the row.
  for (const Case& c : {Case{20, 14}, Case{10, 8}}) {
    const std::string row = text::strip(attachmentView(m, c.width));
    EXPECT_EQ(row.find('\n'), std::string::npos);
    EXPECT_EQ(text::stringWidth(row), c.width);
    // Two blanks, then the text cut to its cells with a tail; the hint after
    // it is cut by the row's width.
    const size_t tail = row.find("...");
    ASSERT_NE(tail, std::string::npos) << c.width;
    EXPECT_EQ(text::stringWidth(row.substr(0, tail + 3)), 2 + c.textCells) << c.width;
  }
}

TEST_F(AttachmentViewTest, ColoursOfTheCategory) {
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
  m.attachments = {file("a.pdf", "pdf", 1)};
  const text::CellGrid grid = text::decodeCells(attachmentView(m, 60));
  // Column 2 is the glyph, right after the two blanks. Column 59 is the last cell and lies in the
  // padding, so it shows that the background spans the whole row.
  EXPECT_EQ(grid.at(0, 2).foreground, text::SgrColor::of(colorRed));
  EXPECT_EQ(grid.at(0, 2).background, text::SgrColor::of(colorDarkBackground));
  EXPECT_EQ(grid.at(0, 59).background, text::SgrColor::of(colorDarkBackground));
  // The hint is muted: dim does not read on the row's background.
  const text::Cell& hint = testing_cells::cellOf(grid, 0, "click for details");
  EXPECT_EQ(hint.foreground, text::SgrColor::of(colorMuted));
  EXPECT_EQ(hint.background, text::SgrColor::of(colorDarkBackground));
  EXPECT_GE(testing_cells::leastContrast(hint), 3.0);
}

}  // namespace
}  // namespace ozmira::tui
