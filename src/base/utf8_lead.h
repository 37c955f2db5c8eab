#pragma once

// What a UTF-8 lead byte announces under RFC 3629, which has no overlong
// forms, no UTF-16 surrogates and no code points past U+10FFFF: how many
// continuation bytes follow it, and the range the first of them must lie
// in; the later ones lie in 0x80-0xBF.

#include <optional>

namespace ozmira::base {

struct utf8Lead {
  int continuations;
  unsigned char low, high;  // of the first continuation byte
};

// Nothing for a byte that leads no sequence of more than itself: ASCII, a
// continuation byte, or a byte no valid character starts with.
constexpr std::optional<utf8Lead> utf8LeadOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return utf8Lead{1, 0x80, 0xBF};
  if (lead >= 0xE0 && lead <= 0xEF) {
    return utf8Lead{2, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
                    static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return utf8Lead{3, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
                    static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
  }
  return std::nullopt;
}

}  // namespace ozmira::base
