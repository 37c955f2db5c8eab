/*
 * Renders styles and examines the result in two ways. Layout tests strip the escapes and compare
 * plain text or measure lines, while colour tests decode the output into a grid and look at single
 * cells, so they do not depend on how the sequences are arranged. Most calls name a profile, which
 * keeps them independent of the process-wide default. The one test that changes that default puts
 * it back.
 */
#include "text/style.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "text/lines.h"
#include "text/width.h"

namespace ozmira::text {
namespace {

constexpr Color kAccent = Color::hex("#64D2FF");
constexpr Color kBorder = Color::hex("#3A3A3C");
constexpr Color kDark = Color::hex("#1C1C1E");
constexpr Color kText = Color::hex("#F2F2F7");

constexpr ColorProfile kTrue = ColorProfile::TrueColor;

// Every line of a rendered block has exactly `width` cells.
void expectRectangle(const std::string& rendered, int width, std::size_t height) {
  const auto lines = splitLines(rendered);
  EXPECT_EQ(lines.size(), height);
  // The loop runs over the lines actually found, so a wrong height is reported above without
  // reading past the end here.
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(stringWidth(lines[i]), width) << "line " << i;
}

// The expected text includes trailing blanks, since they are what makes the block a rectangle. For
// "width includes padding", 6 cells less 1 on each side leave 4, so "abcdef" breaks after "abcd".
// For the wide characters, the second would end at cell 4, beyond the limit of 3, and is dropped
// whole.
TEST(StyleLayout, PadsLinesToTheBlockWidth) {
  struct Case {
    std::string name;
    Style style;
    std::string text, out;
  } cases[] = {
      {"plain", Style(), "a\nbbb", "a  \nbbb"},
      {"empty", Style(), "", ""},
      {"width pads", Style().width(5), "ab", "ab   "},
      {"width wraps at words", Style().width(11), "alpha beta gamma", "alpha beta \ngamma      "},
      {"centre", Style().width(6).align(Align::Center), "ab\nabc", "  ab  \n abc  "},
      {"right", Style().width(5).align(Align::Right), "ab", "   ab"},
      {"centre without width", Style().align(Align::Center), "a\nabc", " a \nabc"},
      {"padding", Style().padding(1, 2), "ab", "      \n  ab  \n      "},
      {"padding sides", Style().padding(0, 1, 1, 3), "ab", "   ab \n      "},
      {"width includes padding", Style().width(6).padding(0, 1), "abcdef", " abcd \n ef   "},
      {"height adds rows below", Style().height(3), "ab", "ab\n  \n  "},
      {"height includes padding", Style().height(4).padding(1, 0), "a", " \na\n \n "},
      {"height is a minimum", Style().height(1), "a\nb", "a\nb"},
      {"max width cuts", Style().maxWidth(5), "hello world\nhi", "hello\nhi   "},
      {"max width cuts wide characters whole", Style().maxWidth(3), "日本", "日"},
      {"border", Style().border(Border::rounded()), "ab", "╭──╮\n│ab│\n╰──╯"},
      {"border around padding", Style().padding(0, 1).border(Border::rounded()), "a", "╭───╮\n│ a │\n╰───╯"},
      {"max width cuts the border too", Style().maxWidth(3).border(Border::rounded()), "abcd",
       "╭──\n│ab\n╰──"},
      {"width narrower than padding", Style().width(2).padding(0, 2), "abc", "    "},
      {"negative sizes are unset", Style().width(-4).height(-1).maxWidth(-9).padding(-1), "ab", "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(strip(c.style.render(c.text, kTrue)), c.out) << c.name;
}

TEST(StyleLayout, BorderedPaddedBlockIsExactlyItsSize) {
  // The frame lies outside both sizes: 20 + 2 cells wide and 6 + 2 rows high. Padding leaves 16
  // cells for the text.
  const Style panel = Style().width(20).height(6).padding(1, 2).border(Border::rounded()).borderForeground(kBorder);
  for (const std::string text : {"", "short", "a longer text that wraps over several lines here",
                                 "日本語のテキスト、とても長い行です。", "\x1b[1mbold\x1b[0m and \U0001F600 emoji"}) {
    const std::string out = panel.render(text, kTrue);
    const auto lines = splitLines(out);
    // Height is a minimum, so text that wraps a lot may add rows. Only the widths are strict in
    // this loop.
    ASSERT_GE(lines.size(), 8u) << text;
    expectRectangle(out, 22, lines.size());
  }
  // Two lines of text, two added blank rows, two of padding and two of border make exactly 8.
  expectRectangle(panel.render("one\ntwo", kTrue), 22, 8);
}

TEST(StyleLayout, HugeSizesAreCapped) {
  const std::string out = Style().width(INT_MAX).height(3).render("ab", kTrue);
  expectRectangle(out, kMaxDimension, 3);
  // The first argument is the vertical padding, so both top and bottom are capped, and the empty
  // text still takes one row between them. With no horizontal padding that block is 0 cells wide.
  expectRectangle(Style().padding(INT_MAX, 0).render("", kTrue), 0, 2 * kMaxDimension + 1);
}

TEST(StyleColours, TextAttributesAndColours) {
  const std::string out = Style()
                              .foreground(kAccent)
                              .background(kDark)
                              .bold(true)
                              .italic(true)
                              .underline(true)
                              .strikethrough(true)
                              .render("hi", kTrue);
  const CellGrid grid = decodeCells(out);
  // A fatal check, so that the loop does not read cells that were never drawn.
  ASSERT_EQ(grid.text(), "hi");
  for (int col = 0; col < 2; ++col) {
    const Cell& cell = grid.at(0, col);
    EXPECT_EQ(cell.foreground, SgrColor::of(kAccent));
    EXPECT_EQ(cell.background, SgrColor::of(kDark));
    EXPECT_TRUE(cell.bold && cell.italic && cell.underline && cell.strikethrough);
  }
}

TEST(StyleColours, BackgroundCoversThePaddedWidthOnly) {
  const Style style = Style()
                          .foreground(kText)
                          .background(kDark)
                          .underline(true)
                          .width(8)
                          .padding(1, 2)
                          .align(Align::Center)
                          .border(Border::rounded())
                          .borderForeground(kBorder);
  const CellGrid grid = decodeCells(style.render("ab", kTrue));
  // Padding takes 4 of the 8 cells and centring splits the remaining gap of 2, so the text starts
  // at column 1 + 2 + 1 = 4. The rows are one of text, two of padding and two of border.
  ASSERT_EQ(grid.height(), 5);
  for (int row = 0; row < 5; ++row) {
    ASSERT_EQ(grid.width(row), 10) << row;
    for (int col = 0; col < 10; ++col) {
      const Cell& cell = grid.at(row, col);
      const bool onBorder = row == 0 || row == 4 || col == 0 || col == 9;
      EXPECT_EQ(cell.background, onBorder ? SgrColor{} : SgrColor::of(kDark)) << row << "," << col;
      // Foreground is checked on the frame only, as the blanks inside are painted with just a
      // background.
      if (onBorder) {
        EXPECT_EQ(cell.foreground, SgrColor::of(kBorder)) << row << "," << col;
      }
    }
  }
  // Only the text itself is underlined, not the blanks around it.
  EXPECT_EQ(grid.text(2), "│   ab   │");
  EXPECT_TRUE(grid.at(2, 4).underline);
  EXPECT_TRUE(grid.at(2, 5).underline);
  EXPECT_FALSE(grid.at(2, 3).underline);
  EXPECT_FALSE(grid.at(2, 6).underline);
}

// In a sized block and on one line painted as it is alike.
TEST(StyleColours, NestedStyleGivesTheOuterOneBack) {
  const std::string inner = Style().foreground(kAccent).bold(true).render("in", kTrue);
  // Width 8 goes through the block layout, while 0 takes the short path in render() that only
  // paints. Both must reopen the outer style after the inner reset.
  for (int width : {8, 0}) {
    const Style outer = Style().foreground(kText).background(kDark).width(width);
    const CellGrid grid = decodeCells(outer.render("x" + inner + "y", kTrue));
    ASSERT_EQ(grid.text(0), width == 8 ? "xiny    " : "xiny");
    EXPECT_EQ(grid.at(0, 0).foreground, SgrColor::of(kText));
    EXPECT_EQ(grid.at(0, 1).foreground, SgrColor::of(kAccent));
    EXPECT_TRUE(grid.at(0, 1).bold);
    EXPECT_EQ(grid.at(0, 1).background, SgrColor::of(kDark));  // the inner span sets no background
    // Column 3 holds "y", the first character after the inner span's reset.
    const Cell& after = grid.at(0, 3);
    EXPECT_EQ(after.foreground, SgrColor::of(kText));
    EXPECT_EQ(after.background, SgrColor::of(kDark));
    EXPECT_FALSE(after.bold);
    // The last cell is an alignment blank at width 8 and "y" itself at width 0.
    EXPECT_EQ(grid.at(0, grid.width(0) - 1).background, SgrColor::of(kDark));
  }
}

TEST(StyleColours, WrappedStyledSpanKeepsItsColourOnEveryLine) {
  // The inner text has one opening sequence and one reset for all three words. Each wrapped line
  // is painted separately and closed with a reset, so the accent has to be opened again on the
  // later lines.
  const std::string inner = Style().foreground(kAccent).render("one two three", kTrue);
  const CellGrid grid = decodeCells(Style().width(5).background(kDark).render(inner, kTrue));
  ASSERT_EQ(grid.text(), "one  \ntwo  \nthree");
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(grid.at(row, 0).foreground, SgrColor::of(kAccent)) << row;
    // Column 4 is a blank in the first two rows but the last letter of "three" in the third, so
    // this covers both kinds of cell.
    EXPECT_EQ(grid.at(row, 4).background, SgrColor::of(kDark)) << row;
  }
}

TEST(StyleColours, ReducedToTheProfile) {
  // Bold is not a colour and must survive every profile, including NoColor.
  const Style style = Style().foreground(kAccent).background(kAccent).bold(true);
  struct Case {
    ColorProfile profile;
    SgrColor expected;
  } cases[] = {
      {ColorProfile::TrueColor, SgrColor::of(kAccent)},
      {ColorProfile::Ansi256, SgrColor::indexed(81)},
      {ColorProfile::Ansi16, SgrColor::basic(14)},
      {ColorProfile::NoColor, SgrColor{}},
  };
  for (const auto& c : cases) {
    const CellGrid grid = decodeCells(style.render("x", c.profile));
    const Cell& cell = grid.at(0, 0);
    EXPECT_EQ(cell.foreground, c.expected);
    EXPECT_EQ(cell.background, c.expected);
    EXPECT_TRUE(cell.bold);
  }
  // With colours as the only setting, nothing remains to open, so there is no closing reset
  // either.
  EXPECT_EQ(Style().foreground(kAccent).render("x", ColorProfile::NoColor), "x");
}

TEST(StyleColours, NoColorEnvironmentDropsColours) {
  // The lookup function replaces the real environment. TERM names a terminal with colours, so
  // their absence below comes from NO_COLOR taking precedence.
  const ColorProfile profile = detectColorProfile([](std::string_view name) -> std::optional<std::string> {
    if (name == "NO_COLOR") return "1";
    if (name == "TERM") return "xterm-256color";
    return std::nullopt;
  });
  const CellGrid grid = decodeCells(Style().foreground(kAccent).background(kDark).render("x", profile));
  EXPECT_EQ(grid.at(0, 0).foreground, SgrColor{});
  EXPECT_EQ(grid.at(0, 0).background, SgrColor{});
}

TEST(StyleColours, RenderUsesTheDefaultProfile) {
  // The default is shared by the whole process; left changed, it would affect later tests that
  // render without naming a profile.
  const ColorProfile before = defaultColorProfile();
  setDefaultColorProfile(ColorProfile::Ansi256);
  // A non-fatal check, so the default is restored even when it fails.
  EXPECT_EQ(decodeCells(Style().foreground(kAccent).render("x")).at(0, 0).foreground, SgrColor::indexed(81));
  setDefaultColorProfile(before);
}

TEST(Style, SettersReturnChangedCopies) {
  const Style base = Style().bold(true);
  const Style wide = base.width(10);
  EXPECT_EQ(strip(base.render("a", kTrue)), "a");
  EXPECT_EQ(strip(wide.render("a", kTrue)), "a         ");
}

// Compared without strip(), since stray escapes are exactly what this looks for.
TEST(Style, PlainStyleAddsNoEscapes) { EXPECT_EQ(Style().width(3).render("ab", kTrue), "ab "); }

}  // namespace
}  // namespace ozmira::text
