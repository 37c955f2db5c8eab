/*
 * Checks truncate and cut on plain, wide, combining and styled text. Tables pin down exact output,
 * loops over many widths and ranges check the promised cell counts, and the last tests decode or
 * rejoin the pieces to see that styles and text survive. Escape sequences take no cells but have
 * to come through even when the text around them is dropped.
 */
#include "text/truncate.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "text/style.h"
#include "text/width.h"

namespace ozmira::text {
namespace {

// In the gap case the tail leaves 6 - 3 = 3 cells; the first character takes 2 and the next would
// need 4, so the result is only 5 wide. Text that already fits returns before the tail is
// considered, which is why empty and escape-only text pass at width 0. INT_MIN is turned away
// before the tail's width is subtracted, which would overflow.
TEST(Truncate, CutsToWidthWithTail) {
  struct Case {
    std::string name, text;
    int width;
    std::string tail, out;
  } cases[] = {
      {"fits unchanged", "hello", 5, "...", "hello"},
      {"fits with room", "hi", 10, "...", "hi"},
      {"ascii", "hello world", 8, "...", "hello..."},
      {"wide characters leave a gap", "日本語日本", 6, "...", "日..."},
      {"no tail", "日本語", 3, "", "日"},
      {"tail wider than width", "hello", 2, "...", ""},
      {"tail exactly the width", "hello", 3, "...", "..."},
      {"zero width", "abc", 0, "", ""},
      {"zero width of empty text", "", 0, "...", ""},
      {"negative width", "abc", -5, "", ""},
      {"int min width", "abc", INT_MIN, "...", ""},
      {"huge width", "abc", INT_MAX, "...", "abc"},
      {"cluster kept whole", "e\u0301e\u0301e\u0301", 2, "", "e\u0301e\u0301"},
      {"family never split", "a\U0001F468\u200D\U0001F469\u200D\U0001F467b", 2, "", "a"},
      {"trailing zero-width cluster kept", "ab\u200Bcd", 2, "", "ab\u200B"},
      {"wide tail", "abcdef", 4, "…", "abc…"},
      {"escapes before the cut stay", "\x1b[31mhello world\x1b[0m", 8, "...", "\x1b[31mhello...\x1b[0m"},
      {"escapes after the cut stay", "ab\x1b[1mcd\x1b[22mef\x1b[0m", 3, "", "ab\x1b[1mc\x1b[22m\x1b[0m"},
      {"escape-only text", "\x1b[1m\x1b[0m", 0, "...", "\x1b[1m\x1b[0m"},
  };
  for (const auto& c : cases) EXPECT_EQ(truncate(c.text, c.width, c.tail), c.out) << c.name;
}

TEST(Truncate, NeverWiderThanAsked) {
  const std::string text = "a日\U0001F600b\x1b[7mc\u0301日";
  // Starts at 0, where a tail may not fit and the result is empty, and ends one past the full
  // width, where nothing is cut.
  for (int width = 0; width <= stringWidth(text) + 1; ++width) {
    for (const char* tail : {"", ".", "..."}) {
      const std::string out = truncate(text, width, tail);
      EXPECT_LE(stringWidth(out), width) << width << " " << tail;
    }
  }
}

// A wide character that straddles an edge leaves one blank per cell inside the range: in "日本" from
// 1 to 4, the first spans 0 to 2 and overlaps by one. Escapes left of the range stay because they
// set the colour of what follows.
TEST(Cut, TakesACellRange) {
  struct Case {
    std::string name, text;
    int left, right;
    std::string out;
  } cases[] = {
      {"middle", "abcdef", 1, 4, "bcd"},
      {"to the end", "abcdef", 4, 100, "ef"},
      {"past the end", "abc", 5, 9, ""},
      {"empty range", "abc", 2, 2, ""},
      {"reversed range", "abc", 3, 1, ""},
      {"negative left", "abc", -3, 2, "ab"},
      {"whole wide characters", "a日b", 1, 3, "日"},
      {"half a wide character on the left", "日本", 1, 4, " 本"},
      {"half a wide character on the right", "日本", 0, 3, "日 "},
      {"inside one wide character", "日", 1, 2, " "},
      {"combining mark stays with its base", "ae\u0301b", 1, 2, "e\u0301"},
      {"huge right", "abc", 1, INT_MAX, "bc"},
      {"escapes kept", "\x1b[31mab\x1b[32mcd\x1b[0m", 1, 3, "\x1b[31mb\x1b[32mc\x1b[0m"},
  };
  for (const auto& c : cases) EXPECT_EQ(cut(c.text, c.left, c.right), c.out) << c.name;
}

TEST(Cut, IsExactlyTheRangeWidth) {
  const std::string text = "日a本\U0001F600bc語";
  const int total = stringWidth(text);
  for (int left = 0; left <= total; ++left) {
    // The right edge stops at the text's width because cut() does not pad beyond the end. Equal
    // edges are included and must give 0 cells.
    for (int right = left; right <= total; ++right) {
      EXPECT_EQ(stringWidth(cut(text, left, right)), right - left) << left << ".." << right;
    }
  }
}

TEST(Cut, StyledCutKeepsItsColours) {
  const Style red = Style().foreground(Color::hex("#FF453A"));
  const Style boldBlue = Style().foreground(Color::hex("#0A84FF")).bold(true);
  const std::string line = red.render("abc", ColorProfile::TrueColor) + "d" +
                           boldBlue.render("日本", ColorProfile::TrueColor) + "e";
  // The line occupies cells 0-2 for "abc", 3 for "d", 4-7 for the wide pair and 8 for "e", so the
  // range drops text at both ends.
  const CellGrid grid = decodeCells(cut(line, 2, 8));
  ASSERT_EQ(grid.text(0), "cd日本");
  EXPECT_EQ(grid.at(0, 0).foreground, SgrColor::hex("#FF453A"));
  EXPECT_EQ(grid.at(0, 1).foreground, SgrColor{});
  EXPECT_FALSE(grid.at(0, 1).bold);
  // Each wide character covers two columns; these are the first of each.
  for (int col : {2, 4}) {
    EXPECT_EQ(grid.at(0, col).foreground, SgrColor::hex("#0A84FF")) << col;
    EXPECT_TRUE(grid.at(0, col).bold) << col;
  }

  const CellGrid truncated = decodeCells(truncate(line, 5, "…"));
  ASSERT_EQ(truncated.text(0), "abcd…");
  EXPECT_EQ(truncated.at(0, 2).foreground, SgrColor::hex("#FF453A"));
  // The red reset was kept ahead of "d", and the blue opening comes after the tail, so the tail
  // has the default colour.
  EXPECT_EQ(truncated.at(0, 4).foreground, SgrColor{});
}

TEST(Cut, PiecesJoinBackToTheLine) {
  const std::string text = "\x1b[1mab\x1b[0mcd日\x1b[4me";
  std::string joined;
  // The text is 7 cells wide and its wide character fills cells 4 and 5, so steps of 2 never split
  // it. Every piece carries all the escapes, hence strip() before joining.
  for (int cell = 0; cell < 7; cell += 2) joined += strip(cut(text, cell, cell + 2));
  EXPECT_EQ(joined, strip(text));
}

}  // namespace
}  // namespace ozmira::text
