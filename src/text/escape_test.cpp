/*
 * Checks where escape sequences end and what remains once they are removed. Stripping is tested on
 * whole strings, covering the ESC forms together with broken and unterminated ones; lengths are
 * tested directly for the 8-bit forms, which strip() leaves alone. The last test covers which
 * sequences count as plain SGR.
 */
#include "text/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace ozmira::text {
namespace {

TEST(Strip, RemovesEverySequenceForm) {
  // Some literals are split after \x1b because a hex escape takes in every hex digit that follows:
  // "\x1b7a" would be read as one oversized character. In the interrupted cases the interrupting
  // byte is not swallowed: a newline stays in the output, and a second ESC is examined as a
  // sequence of its own.
  struct Case {
    std::string name, in, out;
  } cases[] = {
      {"plain", "hello", "hello"},
      {"empty", "", ""},
      {"sgr", "\x1b[1;38;2;100;210;255mhi\x1b[0m", "hi"},
      {"sgr without parameters", "a\x1b[mb", "ab"},
      {"private csi", "\x1b[?25lx\x1b[?2026h", "x"},
      {"csi with intermediate", "a\x1b[0 qb", "ab"},
      {"osc ended by bel", "\x1b]0;title\x07text", "text"},
      {"osc ended by st", "\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\", "link"},
      {"dcs", "a\x1bPq#0;2;0;0;0\x1b\\b", "ab"},
      {"sos pm apc", "\x1bXs\x1b\\\x1b^p\x1b\\\x1b_a\x1b\\z", "z"},
      {"bel does not end apc", "\x1b_x\x07y\x1b\\z", "z"},
      {"two-byte", "\x1b" "7a\x1b" "8b\x1b=c\x1b" "Md", "abcd"},
      {"charset designation", "\x1b(Bx\x1b)0y", "xy"},
      {"lone esc at end", "abc\x1b", "abc"},
      {"esc before a control", "a\x1b\nb", "a\nb"},
      {"esc before non-ascii", "a\x1b\xC3\xA9", "a\xC3\xA9"},
      {"double esc", "a\x1b\x1b[31mb", "ab"},
      {"unterminated csi", "ab\x1b[12;3", "ab"},
      {"unterminated osc", "ab\x1b]0;never ends", "ab"},
      {"unterminated dcs", "ab\x1bP1;2", "ab"},
      {"csi broken by a control", "a\x1b[12\nb", "a\nb"},
      {"osc broken by another escape", "\x1b]0;t\x1b[1mx", "x"},
      {"non-ascii kept", "\x1b[31m日本\x1b[0m", "日本"},
      {"invalid utf-8 kept", "\xFF\x1b[1m\xFE", "\xFF\xFE"},
  };
  for (const auto& c : cases) EXPECT_EQ(strip(c.in), c.out) << c.name;
}

// The 8-bit forms, as UTF-8, take the same bytes after their introducer as
// their 7-bit forms; single C1 controls start no sequence.
TEST(EscapeLength, EightBitFormsAsTheirSevenBitOnes) {
  // Lengths are in bytes, and an introducer such as U+009B takes two in UTF-8: the first row is 2
  // + 4 for "1;31" + 1 for the final 'm' = 7, leaving the x out.
  struct Case {
    std::string name, in;
    size_t length;
  } cases[] = {
      {"csi", "\u009b1;31mx", 7},
      {"private csi", "\u009b?25lx", 6},
      {"csi broken by a control", "\u009b12\nx", 4},
      {"osc ended by bel", "\u009d0;t\x07x", 6},
      {"osc ended by 8-bit st", "\u009d0;t\u009cx", 7},
      {"osc ended by 7-bit st", "\u009d0;t\x1b\\x", 7},
      {"osc broken by an escape", "\u009d0;t\x1b[1m", 5},
      {"dcs", "\u0090q\u009cx", 5},
      {"sos", "\u0098s\u009c", 5},
      {"pm", "\u009ep\u009c", 5},
      {"apc", "\u009fa\u009c", 5},
      {"unterminated", "\u009d0;never", 9},
      {"7-bit osc ended by 8-bit st", "\x1b]0;t\u009cx", 7},
      {"introducer at the end", "\u009b", 2},
  };
  for (const auto& c : cases) {
    // escapeLength requires that a sequence starts at the position, so a failure here must stop
    // the test before the call.
    ASSERT_TRUE(escapeStartsAt(c.in, 0)) << c.name;
    EXPECT_EQ(escapeLength(c.in, 0), c.length) << c.name;
  }
  // U+0085 and U+009C are C1 controls but introduce nothing, U+00A0 merely shares their lead byte,
  // and "\xc2" and "" would expose a read past the end.
  for (const std::string single : {"\u0085", "\u009c", "\u0080", "\u00a0", "\xc2", "a", ""}) {
    EXPECT_FALSE(escapeStartsAt(single, 0)) << testing::PrintToString(single);
  }
  // Only ESC sequences are stripped: text of the toolkit's own styles.
  EXPECT_EQ(strip("\u009b1m"), "\u009b1m");
}

TEST(EscapeLength, StaysInsideTheText) {
  const std::string s = "x\x1b[";
  // The text stops right after the introducer, so the length is the 2 bytes left, not a count that
  // expects a final byte.
  EXPECT_EQ(escapeLength(s, 1), 2u);
  EXPECT_EQ(escapeLength("\x1b", 0), 1u);
}

TEST(SgrParameters, OnlyPlainSgr) {
  EXPECT_EQ(sgrParameters("\x1b[1;31m"), "1;31");
  EXPECT_EQ(sgrParameters("\x1b[m"), "");
  EXPECT_EQ(sgrParameters("\x1b[38:2::1:2:3m"), "38:2::1:2:3");
  EXPECT_EQ(sgrParameters("\x1b[?1m"), std::nullopt);
  EXPECT_EQ(sgrParameters("\x1b[1K"), std::nullopt);
  // Ends in 'm' like an SGR, but the second byte makes it an OSC.
  EXPECT_EQ(sgrParameters("\x1b]0;m"), std::nullopt);
}

}  // namespace
}  // namespace ozmira::text
