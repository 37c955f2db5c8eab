/*
 * Holds panel geometry, drawing and lookup to exact cells. Screens are read back either as
 * stripped lines, for plain layout, or as a decoded grid where colours and columns matter. The
 * drawing tests take a rectangle from modalGeometryFor, pass it to renderModal with the same
 * screen size, and compare with positions counted from that rectangle. The fixture sets TrueColor
 * before each of its tests, because the default profile is shared by the whole process.
 */
#include "tui/kit/panel_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/lines.h"
#include "text/width.h"
#include "tui/kit/palette.h"

namespace ozmira::tui {

// gtest finds this by argument-dependent lookup, so it must stand in modalRect's own namespace and
// not in the anonymous one below. A failed comparison then prints four named numbers instead of
// raw bytes.
void PrintTo(const modalRect& r, std::ostream* out) {
  *out << "{left " << r.left << ", top " << r.top << ", width " << r.width << ", height " << r.height << "}";
}

namespace {

struct GeometryCase {
  int screenWidth, screenHeight;
  modalRect want;
};

class ModalGeometryFor : public testing::TestWithParam<GeometryCase> {};

TEST_P(ModalGeometryFor, Rectangle) {
  const GeometryCase& c = GetParam();
  EXPECT_EQ(modalGeometryFor(c.screenWidth, c.screenHeight), c.want);
}

// For 80 x 25 the width is 62 raised to 66 and left is 14 / 2 = 7; the height is 15 raised to 18
// and top is 7 / 2 = 3. 71 and 72 columns stand on either side of the switch between the width
// rules. At 30 x 10 the width of 34 exceeds the screen, so left is held at 0, while the height
// drops to 6.
INSTANTIATE_TEST_SUITE_P(Cases, ModalGeometryFor,
                         testing::Values(GeometryCase{100, 40, {9, 5, 82, 30}},
                                         GeometryCase{80, 25, {7, 3, 66, 18}},
                                         GeometryCase{200, 60, {42, 5, 116, 50}},
                                         GeometryCase{80, 24, {7, 3, 66, 18}},
                                         GeometryCase{71, 20, {2, 2, 67, 16}},
                                         GeometryCase{72, 30, {3, 5, 66, 20}},
                                         GeometryCase{30, 10, {0, 2, 34, 6}},
                                         GeometryCase{101, 41, {9, 5, 83, 31}}));

TEST(CentredModalRect, LowersAndCentres) {
  EXPECT_EQ(centredModalRect(100, 40, 70, 18), (modalRect{15, 11, 70, 18}));
  // (60 - 70) / 2 and (10 - 18) / 2 are negative and become 0; the size itself isn't cut to the
  // screen.
  EXPECT_EQ(centredModalRect(60, 10, 70, 18), (modalRect{0, 0, 70, 18}));
}

class RenderModal : public testing::Test {
 protected:
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }

  static std::vector<std::string> strippedLines(const std::string& screen) {
    std::vector<std::string> lines;
    // splitLines gives views into this text, so it stays in a local until each line has been
    // copied out.
    const std::string plain = text::strip(screen);
    for (std::string_view line : text::splitLines(plain)) lines.emplace_back(line);
    return lines;
  }
};

TEST_F(RenderModal, ExactGeometryOnAHundredByForty) {
  // The frame is 82 x 30 at (9, 5): columns 9 to 90, rows 5 to 34. Content starts at column 12,
  // the body's 22 rows are 10 to 31, and the footer is on row 5 + 30 - 3 = 32.
  const modalRect rect = modalGeometryFor(100, 40);
  const std::string screen = renderModal(100, 40, rect, "Title", "Subtitle", "first\nsecond", "footer");
  const std::vector<std::string> lines = strippedLines(screen);
  ASSERT_EQ(lines.size(), 40u);
  for (const std::string& line : lines) EXPECT_EQ(text::stringWidth(line), 100);

  // Slices by cells, since a border glyph takes three bytes but one column and substr would cut in
  // the wrong place.
  const auto cells = [](const std::string& line, int from, int to) {
    std::string out;
    const text::CellGrid grid = text::decodeCells(line);
    for (int c = from; c < to; ++c) out += grid.at(0, c).glyph;
    return out;
  };
  EXPECT_EQ(lines[4], std::string(100, ' '));
  EXPECT_EQ(cells(lines[5], 9, 91), "╭" + [] { std::string s; for (int i = 0; i < 80; ++i) s += "─"; return s; }() + "╮");
  EXPECT_EQ(cells(lines[5], 0, 9), std::string(9, ' '));
  EXPECT_EQ(cells(lines[6], 9, 91), "│" + std::string(80, ' ') + "│");
  EXPECT_EQ(cells(lines[7], 12, 17), "Title");
  EXPECT_EQ(cells(lines[7], 10, 12), "  ");
  EXPECT_EQ(cells(lines[8], 12, 20), "Subtitle");
  EXPECT_EQ(cells(lines[9], 10, 90), std::string(80, ' '));
  EXPECT_EQ(cells(lines[10], 12, 17), "first");
  EXPECT_EQ(cells(lines[11], 12, 18), "second");
  for (int row = 12; row <= 31; ++row) EXPECT_EQ(cells(lines[row], 10, 90), std::string(80, ' ')) << row;
  EXPECT_EQ(cells(lines[32], 12, 18), "footer");
  EXPECT_EQ(cells(lines[33], 9, 91), "│" + std::string(80, ' ') + "│");
  EXPECT_EQ(cells(lines[34], 9, 10), "╰");
  EXPECT_EQ(cells(lines[34], 90, 91), "╯");
  EXPECT_EQ(lines[35], std::string(100, ' '));
  EXPECT_EQ(lines[39], std::string(100, ' '));
}

TEST_F(RenderModal, Colours) {
  const modalRect rect = modalGeometryFor(100, 40);
  const text::CellGrid grid =
      text::decodeCells(renderModal(100, 40, rect, "Title", "Subtitle", "body", "footer"));
  const text::SgrColor border = text::SgrColor::of(colorBorder);
  // The grid is addressed row first, then column, the reverse of a rectangle's left and top.
  EXPECT_EQ(grid.at(5, 9).foreground, border);
  EXPECT_EQ(grid.at(20, 90).foreground, border);
  EXPECT_EQ(grid.at(34, 50).foreground, border);
  EXPECT_TRUE(grid.at(7, 12).bold);
  EXPECT_EQ(grid.at(7, 12).foreground, text::SgrColor::of(colorText));
  EXPECT_FALSE(grid.at(8, 12).bold);
  EXPECT_EQ(grid.at(8, 12).foreground, text::SgrColor::of(colorMuted));
  // The frame gives body text no colour of its own.
  EXPECT_EQ(grid.at(10, 12).foreground, text::SgrColor{});
  EXPECT_EQ(grid.at(32, 12).foreground, text::SgrColor::of(colorDim));
  EXPECT_EQ(grid.at(0, 0).foreground, text::SgrColor{});
}

TEST_F(RenderModal, OddSpareRowsGoBelow) {
  // 25 rows less 18 leave 7: three above and four below. text::place must round as
  // centredModalRect does, or the frame would be drawn a row away from its rectangle.
  const modalRect rect = modalGeometryFor(80, 25);
  const std::vector<std::string> lines = strippedLines(renderModal(80, 25, rect, "T", "S", "", ""));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[2], std::string(80, ' '));
  EXPECT_EQ(text::decodeCells(lines[3]).at(0, 7).glyph, "╭");
  EXPECT_EQ(text::decodeCells(lines[20]).at(0, 7).glyph, "╰");
  EXPECT_EQ(lines[21], std::string(80, ' '));
}

TEST_F(RenderModal, LongFooterEndsInTailAtWidthMinusSeven) {
  const modalRect rect = modalGeometryFor(100, 40);  // width 82: footer 75 cells
  const std::vector<std::string> lines =
      strippedLines(renderModal(100, 40, rect, "T", "S", "", std::string(200, 'f')));
  const text::CellGrid row = text::decodeCells(lines[32]);
  std::string footer;
  for (int c = 12; c < 88; ++c) footer += row.at(0, c).glyph;
  // The 75 cells are 72 letters and three dots; the blank is column 87, filled by padding to the
  // content width of 76.
  EXPECT_EQ(footer, std::string(72, 'f') + "... ");
}

TEST_F(RenderModal, TallBodyGrowsTheFrameAndIsCentredByItsHeight) {
  const modalRect rect = modalGeometryFor(100, 40);  // body area 22 rows
  std::string body;
  for (int i = 0; i < 30; ++i) body += (i ? "\n" : "") + std::to_string(i);
  const std::vector<std::string> lines = strippedLines(renderModal(100, 40, rect, "T", "S", body, "f"));
  ASSERT_EQ(lines.size(), 40u);  // 38 rows of frame, one blank row above and below
  EXPECT_EQ(lines[0], std::string(100, ' '));
  EXPECT_EQ(text::decodeCells(lines[1]).at(0, 9).glyph, "╭");
  EXPECT_EQ(text::decodeCells(lines[38]).at(0, 9).glyph, "╰");
  EXPECT_EQ(text::decodeCells(lines[6]).at(0, 12).glyph, "0");
  EXPECT_EQ(text::decodeCells(lines[35]).at(0, 12).glyph, "2");
  // Where the frame is drawn, for the clicks: the body's first row is 5 below its top.
  EXPECT_EQ(drawnModalFrame(renderModal(100, 40, rect, "T", "S", body, "f"), rect), (modalRect{9, 1, 82, 38}));
}

// A body taller than its area grows the frame, centred again; the frame is
// found on the screen whatever the body holds.
TEST(DrawnModalFrame, FoundOnTheScreenAsDrawn) {
  const modalRect rect = modalGeometryFor(80, 24);  // 66 x 18 at (7, 3): 10 body rows
  // Each body line starts with the frame's own corner glyph, so a search that looked beyond the
  // left edge's column would find the wrong row.
  auto bodyOf = [](int lines) {
    std::string body;
    for (int i = 0; i < lines; ++i) body += (i ? "\n" : "") + std::string("╭ line ") + std::to_string(i);
    return body;
  };
  // Ten body rows fit, so 0 and 10 lines draw the same frame. With 11 it is 19 rows tall and its
  // top is (24 - 19) / 2 = 2. With 30 it has 38 rows on a screen of 24: the top stops at 0, and
  // the full height is still found because the rows past the screen's end stay in the text.
  const std::pair<int, modalRect> cases[] = {
      {0, rect},
      {10, rect},
      {11, {7, 2, 66, 19}},  // one row more, centred again
      {12, {7, 2, 66, 20}},
      {30, {7, 0, 66, 38}},  // taller than the screen: from its top
      {40, {7, 0, 66, 48}},
  };
  for (const auto& [lines, want] : cases) {
    const std::string screen = renderModal(80, 24, rect, "T", "S", bodyOf(lines), "f");
    EXPECT_EQ(drawnModalFrame(screen, rect), want) << lines;
  }
  // No frame at the rectangle's left edge: the rectangle.
  EXPECT_EQ(drawnModalFrame("", rect), rect);
}

// The subtitle row of the frame as drawn (a tall body moves it) takes the
// notice on one row, cut to the content: a failure red after "✗", any
// other text muted as the subtitle is; nothing else changes.
TEST_F(RenderModal, ANoticeTakesTheSubtitleRow) {
  const modalRect rect = modalGeometryFor(100, 40);  // 82 wide at (9, 5): 76 content cells
  struct Case {
    const char* name;
    int bodyLines;
    std::string notice;
    bool failure;
    int row;
    std::string shown;
  };
  std::string tall;
  for (int i = 0; i < 30; ++i) tall += (i ? "\n" : "") + std::to_string(i);
  // The subtitle is three rows below the frame's top: 5 + 3 = 8, or 1 + 3 = 4 once the tall body
  // has moved the frame. Each expected text fills the 76 content cells, for example 2 for the
  // mark, 24 for the message and 50 blanks, or 2 + 71 + 3 when the failure is cut. In the last
  // case the line feed turns into a blank and the escape sequence vanishes.
  const Case cases[] = {
      {"a failure", 1, "Save failed: broken pipe", true, 8, "✗ Save failed: broken pipe" + std::string(50, ' ')},
      {"a failure over a tall body", 30, "Save failed: broken pipe", true, 4,
       "✗ Save failed: broken pipe" + std::string(50, ' ')},
      {"a long failure", 1, std::string(100, 'e'), true, 8, "✗ " + std::string(71, 'e') + "..."},
      {"a progress text", 1, "Refreshing plugins...", false, 8, "Refreshing plugins..." + std::string(55, ' ')},
      {"a long text", 1, std::string(100, 'p'), false, 8, std::string(73, 'p') + "..."},
      {"outside text", 1, "bad\nline \x1b[2Jend", false, 8, "bad line end" + std::string(64, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = c.bodyLines == 1 ? std::string("body") : tall;
    const std::string screen = renderModal(100, 40, rect, "Title", "Subtitle", body, "footer");
    const std::string marked = withSubtitleNotice(screen, rect, c.notice, c.failure);
    const std::vector<std::string> before = strippedLines(screen), after = strippedLines(marked);
    ASSERT_EQ(after.size(), before.size());
    for (size_t row = 0; row < after.size(); ++row) {
      // Only the notice's own row may differ.
      if (static_cast<int>(row) == c.row) continue;
      EXPECT_EQ(after[row], before[row]) << row;
    }
    const text::CellGrid grid = text::decodeCells(marked);
    std::string shown;
    for (int col = 12; col < 88; ++col) shown += grid.at(c.row, col).glyph;
    EXPECT_EQ(shown, c.shown);
    // The first and last content cells: the notice's colour has to cover the padding too, not just
    // the words.
    for (int col : {12, 87}) {
      EXPECT_EQ(grid.at(c.row, col).foreground, text::SgrColor::of(c.failure ? colorRed : colorMuted)) << col;
    }
    EXPECT_EQ(grid.at(c.row, 9).glyph, "│");
    EXPECT_EQ(grid.at(c.row, 9).foreground, text::SgrColor::of(colorBorder));
    EXPECT_EQ(grid.at(c.row, 90).foreground, text::SgrColor::of(colorBorder));
    // A surviving erase sequence would clear the terminal when the screen is written out.
    EXPECT_EQ(marked.find("\x1b[2J"), std::string::npos);
  }
}

TEST_F(RenderModal, NeverLessThanNineRows) {
  // The height comes out as min(18, 10 - 4) = 6, but borders, padding, title, subtitle, blank row
  // and footer take 8 rows and the body at least one, so 9 are drawn.
  const modalRect rect = modalGeometryFor(30, 10);
  const std::vector<std::string> lines = strippedLines(renderModal(30, 10, rect, "T", "S", "", "f"));
  // The frame (34 x 9) is wider than the screen: it starts at column 0, row 0.
  EXPECT_EQ(text::decodeCells(lines[0]).at(0, 0).glyph, "╭");
  EXPECT_EQ(text::decodeCells(lines[8]).at(0, 0).glyph, "╰");
  EXPECT_EQ(text::decodeCells(lines[8]).at(0, 33).glyph, "╯");
}

TEST_F(RenderModal, TabsInTheBodyKeepTheFrameStraight) {
  const modalRect rect = modalGeometryFor(100, 40);
  // A tab is drawn up to the next tab stop, which depends on its column, so one left in the text
  // would push the right border out of line.
  const std::vector<std::string> lines = strippedLines(renderModal(100, 40, rect, "T", "S", "a\tb", "f"));
  EXPECT_EQ(lines[10].find('\t'), std::string::npos);
  EXPECT_EQ(text::stringWidth(lines[10]), 100);
  EXPECT_EQ(text::decodeCells(lines[10]).at(0, 90).glyph, "│");
  // The a is in column 12, so the tab became the four blanks in columns 13 to 16.
  EXPECT_EQ(text::decodeCells(lines[10]).at(0, 17).glyph, "b");
}

TEST(VerticalDivider, ThreeCellLinesInDim) {
  // This test doesn't use the fixture, so it sets the profile itself before it checks a colour.
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
  EXPECT_EQ(text::strip(verticalDivider(3)), " │ \n │ \n │ ");
  EXPECT_EQ(text::strip(verticalDivider(0)), " │ ");
  // Looks at the second line, since the dim style has to hold after the line feed as well.
  EXPECT_EQ(text::decodeCells(verticalDivider(2)).at(1, 1).foreground, text::SgrColor::of(colorDim));
}

}  // namespace
}  // namespace ozmira::tui
