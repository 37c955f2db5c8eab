#include "text/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace ozmira::text {
namespace {

TEST(Strip, RemovesEverySequenceForm) {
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

TEST(EscapeLength, StaysInsideTheText) {
  const std::string s = "x\x1b[";
  EXPECT_EQ(escapeLength(s, 1), 2u);
  EXPECT_EQ(escapeLength("\x1b", 0), 1u);
}

TEST(SgrParameters, OnlyPlainSgr) {
  EXPECT_EQ(sgrParameters("\x1b[1;31m"), "1;31");
  EXPECT_EQ(sgrParameters("\x1b[m"), "");
  EXPECT_EQ(sgrParameters("\x1b[38:2::1:2:3m"), "38:2::1:2:3");
  EXPECT_EQ(sgrParameters("\x1b[?1m"), std::nullopt);
  EXPECT_EQ(sgrParameters("\x1b[1K"), std::nullopt);
  EXPECT_EQ(sgrParameters("\x1b]0;m"), std::nullopt);
}

}  // namespace
}  // namespace ozmira::text
