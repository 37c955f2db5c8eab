#pragma once

// UTF-8 decoding for the text layer. Invalid input never stops a scan: a
// maximal invalid subpart (a bad lead byte, or a lead byte with fewer
// continuation bytes than it announces) decodes as one U+FFFD, so every
// byte sequence splits into code points in one pass.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8_lead.h"

namespace ozmira::text {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

struct Decoded {
  char32_t codePoint;  // U+FFFD when the bytes were invalid
  int length;          // bytes consumed, at least 1 (0 only at the end of the input)
};

// Decodes the code point that starts at pos. Rejects overlong forms,
// surrogates and values above U+10FFFF.
inline Decoded decodeUtf8(std::string_view s, std::size_t pos) {
  const std::size_t n = s.size();
  if (pos >= n) return {0, 0};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1};

  const std::optional<base::utf8Lead> announced = base::utf8LeadOf(lead);
  if (!announced) return {kReplacementCharacter, 1};
  const int need = announced->continuations;
  // The lead's payload: the bits below its length marker.
  char32_t cp = lead & (0x3F >> need);
  std::size_t i = pos + 1;
  for (int k = 0; k < need; ++k, ++i) {
    if (i >= n) return {kReplacementCharacter, static_cast<int>(i - pos)};
    const unsigned char c = byte(i);
    const unsigned char min = k == 0 ? announced->low : 0x80, max = k == 0 ? announced->high : 0xBF;
    if (c < min || c > max) return {kReplacementCharacter, static_cast<int>(i - pos)};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {cp, need + 1};
}

// The number of code points in s: every byte that does not continue a
// sequence starts one.
inline std::size_t codePoints(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Appends the UTF-8 form of cp (a valid code point) to out.
inline void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace ozmira::text
