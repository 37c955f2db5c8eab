/*
 * Checks decodeUtf8 one sequence at a time and over whole strings. Well-formed sequences go to the
 * decoder directly at offset 0. Malformed ones run through decodeAll, which steps by the length
 * each call reports, so these tests fix where decoding resumes as well as what it returns.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ozmira::text {
namespace {

// Stops only when the reported lengths add up to s.size(), so a length of 0 before the end would
// loop forever.
std::vector<Decoded> decodeAll(std::string_view s) {
  std::vector<Decoded> out;
  for (std::size_t pos = 0; pos < s.size();) {
    const Decoded d = decodeUtf8(s, pos);
    out.push_back(d);
    pos += d.length;
  }
  return out;
}

TEST(DecodeUtf8, ValidForms) {
  struct Case {
    std::string bytes;
    char32_t cp;
  } cases[] = {
      {"A", U'A'},
      {"\xC3\xA9", U'\u00E9'},
      {"\xE6\x97\xA5", U'\u65E5'},
      {"\xF0\x9F\x98\x80", U'\U0001F600'},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF'},
  };
  for (const auto& c : cases) {
    const Decoded d = decodeUtf8(c.bytes, 0);
    EXPECT_EQ(d.codePoint, c.cp) << c.bytes;
    EXPECT_EQ(d.length, static_cast<int>(c.bytes.size())) << c.bytes;
  }
}

// Bytes that could still begin a valid sequence form one piece: E6 97 gives {2}. In E0 80 AF the
// 80 cannot follow E0, so no byte joins another and the lengths are {1, 1, 1}.
TEST(DecodeUtf8, InvalidBytesBecomeOneReplacementPerMaximalSubpart) {
  struct Case {
    std::string bytes;
    std::vector<int> lengths;  // every piece decodes as U+FFFD
  } cases[] = {
      {"\x80", {1}},                      // lone continuation byte
      {"\xFF\xFE", {1, 1}},               // bytes that never occur
      {"\xC0\xAF", {1, 1}},               // overlong slash
      {"\xE0\x80\xAF", {1, 1, 1}},        // overlong three-byte form
      {"\xED\xA0\x80", {1, 1, 1}},        // surrogate
      {"\xF4\x90\x80\x80", {1, 1, 1, 1}}, // above U+10FFFF
      {"\xE6\x97", {2}},                  // truncated at the end
      {"\xF0\x9F\x98", {3}},              // truncated four-byte form
  };
  for (const auto& c : cases) {
    std::vector<int> lengths;
    for (const Decoded& d : decodeAll(c.bytes)) {
      EXPECT_EQ(d.codePoint, kReplacementCharacter);
      lengths.push_back(d.length);
    }
    EXPECT_EQ(lengths, c.lengths);
  }
}

TEST(DecodeUtf8, ResumesAfterATruncatedSequence) {
  // The literal is split because "\x97A" would read A as a third hex digit.
  const auto pieces = decodeAll("\xE6\x97" "A");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].codePoint, kReplacementCharacter);
  EXPECT_EQ(pieces[1].codePoint, U'A');
}

// An offset equal to the size is a valid argument.
TEST(DecodeUtf8, EndOfInputConsumesNothing) { EXPECT_EQ(decodeUtf8("ab", 2).length, 0); }

}  // namespace
}  // namespace ozmira::text
