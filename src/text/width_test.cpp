/*
 * Fixes the cell counts of stringWidth, runeWidth and blockWidth with tables of text and expected
 * width. The stringWidth tests cover clusters, escapes, controls and invalid bytes, then move odd
 * bytes through a long ASCII run to exercise the bulk path. The last two tests take a code point
 * alone and the widest line of a block.
 */
#include "text/width.h"

#include <gtest/gtest.h>

#include <string>

namespace ozmira::text {
namespace {

// Joined code points share one width: the family of three emoji takes 2 cells, not 6, and four
// regional indicators pair up into two flags, 4 cells.
TEST(StringWidth, CountsClustersNotBytes) {
  struct Case {
    std::string name, text;
    int width;
  } cases[] = {
      {"empty", "", 0},
      {"ascii", "hello", 5},
      {"cjk", "日本語", 6},
      {"fullwidth latin", "ＡＢ", 4},
      {"hangul syllables", "한국", 4},
      {"hangul jamo cluster", "\u1100\u1161\u11A8", 2},
      {"e with combining acute", "e\u0301", 1},
      {"several combining marks", "a\u0301\u0323\u0308", 1},
      {"zwj family", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 2},
      {"skin tone", "\U0001F44D\U0001F3FD", 2},
      {"flag", "\U0001F1EF\U0001F1F5", 2},
      {"two flags", "\U0001F1EF\U0001F1F5\U0001F1FA\U0001F1F8", 4},
      {"heart with vs16", "\u2764\uFE0F", 2},
      {"heart alone", "\u2764", 1},
      {"keycap", "1\uFE0F\u20E3", 2},
      {"emoji", "\U0001F600", 2},
      {"escapes count nothing", "\x1b[1;31mred\x1b[0m", 3},
      {"osc hyperlink", "\x1b]8;;http://x\x1b\\go\x1b]8;;\x1b\\", 2},
      {"controls count nothing", "a\tb\r\n\x7f" "c", 3},
      {"c1 control", "a\u0085b", 2},
      {"zero width space", "a\u200Bb", 2},
      {"invalid bytes are one cell each", "a\xFF\xFE" "b", 4},
      {"truncated sequence is one cell", "\xE6\x97", 1},
      {"mixed", "ab日\U0001F600\x1b[0m\u00E9", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(stringWidth(c.text), c.width) << c.name;
}

TEST(StringWidth, AnyOddByteInsideALongAsciiRun) {
  // Long printable runs are measured eight bytes at a time; every position
  // of a byte that ends such a run must still be seen.
  struct Odd {
    std::string bytes;
    int width;
  } odds[] = {{"\x1f", 0}, {"\x7f", 0}, {"\x80", 1}, {"\x1b[1m", 0}, {"\u0301", 0}, {"\u65E5", 2}, {" ", 1}, {"~", 1}};
  for (const Odd& odd : odds) {
    // The letters always number 20, so the expected sum does not depend on the position: U+65E5
    // gives 22 at the front, in the middle and at the end.
    for (std::size_t at = 0; at <= 20; ++at) {
      const std::string text = std::string(at, 'a') + odd.bytes + std::string(20 - at, 'b');
      EXPECT_EQ(stringWidth(text), 20 + odd.width) << at << " " << odd.bytes;
    }
  }
}

TEST(StringWidth, EscapeEndsACluster) {
  // The mark after the escape stands alone with no width; the base keeps its cell.
  EXPECT_EQ(stringWidth("e\x1b[31m\u0301"), 1);
}

// A lone regional indicator takes 1 cell, although a pair of them makes a flag of 2.
TEST(RuneWidth, OneCodePointAlone) {
  struct Case {
    char32_t cp;
    int width;
  } cases[] = {
      {U'a', 1},          {U'\u65E5', 2},  {U'\u0301', 0},        {U'\t', 0},
      {0x1B, 0},          {0x7F, 0},       {0x85, 0},             {U'\u200D', 0},
      {U'\U0001F600', 2}, {U'\u3000', 2},  {U'\uFFFD', 1},        {0xD800, 1},
      {0x110000, 1},      {0xFFFFFFFF, 1}, {U'\U0001F1EF', 1},
  };
  // Streams do not print char32_t as a number, hence the cast; hex matches how code points are
  // written.
  for (const auto& c : cases) EXPECT_EQ(runeWidth(c.cp), c.width) << std::hex << static_cast<unsigned>(c.cp);
}

TEST(BlockWidth, WidestLine) {
  EXPECT_EQ(blockWidth(""), 0);
  EXPECT_EQ(blockWidth("ab\n日本語\nc"), 6);
  // The final '\n' opens an empty last line of width 0, which cannot win over 3.
  EXPECT_EQ(blockWidth("abc\n"), 3);
  EXPECT_EQ(blockWidth("\n\n\x1b[1mxy"), 2);
}

}  // namespace
}  // namespace ozmira::text
