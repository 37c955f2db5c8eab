/*
 * Tests Segmenter against utf8proc's own grapheme boundaries on random strings, then checks how
 * escape sequences split the text.
 */
#include "text/segment.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <random>
#include <string>
#include <vector>

namespace ozmira::text {
namespace {

std::string encode(char32_t cp) {
  utf8proc_uint8_t buffer[4];
  // The encoder returns the number of bytes written, at most 4, and adds no terminator, so the
  // string is built from that length.
  const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buffer);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

// Clusters as utf8proc's own stateful boundary function finds them.
std::vector<std::string> referenceClusters(const std::vector<char32_t>& cps) {
  std::vector<std::string> out;
  // Carried from pair to pair, since flags and joined emoji depend on more than the two
  // neighbouring code points.
  utf8proc_int32_t state = 0;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    // The test for the first index comes first: it avoids reading before the start and opens the
    // cluster that back() needs below.
    if (i == 0 || utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(cps[i - 1]),
                                                   static_cast<utf8proc_int32_t>(cps[i]), &state)) {
      out.emplace_back();
    }
    out.back() += encode(cps[i]);
  }
  return out;
}

std::vector<std::string> ourClusters(std::string_view text) {
  std::vector<std::string> out;
  Segmenter segments(text);
  Segment segment;
  while (segments.next(segment)) out.emplace_back(segment.bytes);
  return out;
}

TEST(Segmenter, ClustersAgreeWithUtf8proc) {
  // Picked so that random neighbours meet the joining rules: CR before LF, Hangul parts, combining
  // marks, joiners, emoji and regional indicators. ESC is left out because Segmenter cuts it out
  // as an escape, which utf8proc knows nothing about.
  const std::vector<char32_t> pool = {
      U'a',       U' ',       U'\r',      U'\n',      U'\t',      0x85,         U'\u0301', U'\u200D',
      U'\uFE0F',  U'\u20E3',  U'\u0600',  U'\u0903',  U'\u1100',  U'\u1161',    U'\u11A8', U'\uAC00',
      U'\uAC01',  U'\u65E5',  U'\u2764',  U'\u00A9',  U'\u200B',  U'\U0001F468', U'\U0001F469',
      U'\U0001F3FB', U'\U0001F1EF', U'\U0001F1F5', U'\U0001F600', U'\uFFFD', U'1',
  };
  // The fixed seed repeats the same strings on each run with a given standard library, so a
  // reported round can be reproduced.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 1 to 12 code points, 250 rounds of each.
    std::vector<char32_t> cps(1 + round % 12);
    std::string text;
    for (char32_t& cp : cps) {
      cp = pool[pick(random)];
      text += encode(cp);
    }
    ASSERT_EQ(ourClusters(text), referenceClusters(cps)) << "round " << round;
  }
}

TEST(Segmenter, EscapesAreSegmentsOfTheirOwn) {
  // The accent would join the "a" if the escape did not stand between them; here it has to form a
  // cluster of its own and must not take in the "b".
  Segmenter segments("a\x1b[1m\u0301b");
  Segment s;
  std::vector<std::pair<std::string, bool>> seen;
  while (segments.next(s)) seen.emplace_back(std::string(s.bytes), s.escape);
  const std::vector<std::pair<std::string, bool>> expected = {
      {"a", false}, {"\x1b[1m", true}, {"\u0301", false}, {"b", false}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace ozmira::text
