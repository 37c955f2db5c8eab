#include "base/lowered_find.h"

#include <utf8proc.h>

#include <cstdint>
#include <cstring>

namespace ozmira::base {
namespace {

constexpr size_t npos = std::string_view::npos;

bool ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

char lowerASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// One character of a piece as toLower reads it: a valid UTF-8 character,
// else a single byte kept as it is.
struct loweredCharacter {
  size_t length = 1;  // bytes read
  char bytes[4] = {};
  size_t size = 1;  // bytes of its lower-cased form
};

loweredCharacter lowerCharacterAt(std::string_view piece, size_t at) {
  loweredCharacter c;
  if (ascii(piece[at])) {
    c.bytes[0] = lowerASCII(piece[at]);
    return c;
  }
  utf8proc_int32_t cp = 0;
  const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(piece.data() + at),
                                              static_cast<utf8proc_ssize_t>(piece.size() - at), &cp);
  if (n <= 0) {
    c.bytes[0] = piece[at];
    return c;
  }
  c.length = static_cast<size_t>(n);
  c.size =
      static_cast<size_t>(utf8proc_encode_char(utf8proc_tolower(cp), reinterpret_cast<utf8proc_uint8_t*>(c.bytes)));
  return c;
}

// Whether the lower-cased pieces, read from the character at `at` of piece
// `piece` less the first `skip` bytes of its lower-cased form, start with
// `lowered`.
bool startsWithAt(std::span<const std::string_view> pieces, size_t piece, size_t at, size_t skip,
                  std::string_view lowered) {
  size_t matched = 0;
  while (matched < lowered.size()) {
    if (at == pieces[piece].size()) {
      if (++piece == pieces.size()) return false;
      at = 0;
      continue;
    }
    const char b = pieces[piece][at];
    if (ascii(b)) {
      if (lowerASCII(b) != lowered[matched]) return false;
      ++matched;
      ++at;
      continue;
    }
    const loweredCharacter c = lowerCharacterAt(pieces[piece], at);
    for (size_t i = skip; i < c.size && matched < lowered.size(); ++i) {
      if (c.bytes[i] != lowered[matched++]) return false;
    }
    skip = 0;
    at += c.length;
  }
  return true;
}

uint64_t everyByte(unsigned char b) { return 0x0101010101010101ULL * b; }

bool holdsZeroByte(uint64_t word) { return ((word - everyByte(1)) & ~word & everyByte(0x80)) != 0; }

// The first offset from `at` in the piece where a match may start: a byte
// that lower-cases to `first` (it or its upper-case letter, given as
// `upper`) or a byte of a character beyond ASCII, whose lower-cased form
// can hold anything. Eight bytes are tested at once.
size_t nextCandidate(std::string_view piece, size_t at, char first, char upper) {
  const uint64_t firsts = everyByte(static_cast<unsigned char>(first));
  const uint64_t uppers = everyByte(static_cast<unsigned char>(upper));
  while (at + 8 <= piece.size()) {
    uint64_t word = 0;
    std::memcpy(&word, piece.data() + at, 8);
    if (holdsZeroByte(word ^ firsts) || holdsZeroByte(word ^ uppers) || (word & everyByte(0x80)) != 0) break;
    at += 8;
  }
  for (; at < piece.size(); ++at) {
    const char b = piece[at];
    if (b == first || b == upper || !ascii(b)) return at;
  }
  return npos;
}

}  // namespace

size_t findLowered(std::span<const std::string_view> pieces, std::string_view lowered, size_t from) {
  if (lowered.empty()) return from;
  // A byte below 0x80 in a query can only be matched by one in the text
  // whose lower-cased form it is; any other byte only inside a character
  // beyond ASCII.
  const char first = lowered[0];
  const char upper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
  size_t start = 0;  // of the piece in the joined text
  for (size_t piece = 0; piece < pieces.size(); start += pieces[piece++].size()) {
    const std::string_view text = pieces[piece];
    if (start + text.size() <= from) continue;
    size_t at = from > start ? from - start : 0;
    while ((at = nextCandidate(text, at, first, upper)) != npos) {
      if (ascii(text[at])) {
        if (startsWithAt(pieces, piece, at, 0, lowered)) return start + at;
        ++at;
        continue;
      }
      const loweredCharacter c = lowerCharacterAt(text, at);
      for (size_t skip = 0; skip < c.size; ++skip) {
        if (c.bytes[skip] == first && startsWithAt(pieces, piece, at, skip, lowered)) return start + at;
      }
      at += c.length;
    }
  }
  return npos;
}

}  // namespace ozmira::base
