#include "base/format.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "base/utf8_lead.h"

namespace ozmira::base {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Decodes the UTF-8 sequence at the start of text (not empty). Returns the
// code point and its length, or length 0 when the first byte does not start
// a valid sequence (overlong forms, surrogates and values past U+10FFFF
// included).
struct Decoded {
  char32_t rune;
  size_t length;
};

Decoded decodeRune(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = byte(0);
  if (first < 0x80) return {first, 1};
  const std::optional<utf8Lead> announced = utf8LeadOf(first);
  if (!announced) return {0, 0};
  const size_t length = static_cast<size_t>(announced->continuations) + 1;
  char32_t rune = first & (0x3F >> announced->continuations);
  if (text.size() < length) return {0, 0};
  for (size_t i = 1; i < length; ++i) {
    unsigned char b = byte(i);
    if (i == 1 ? (b < announced->low || b > announced->high) : (b < 0x80 || b > 0xBF)) return {0, 0};
    rune = (rune << 6) | (b & 0x3F);
  }
  return {rune, length};
}

// Letters, marks, numbers, punctuation, symbols and the ASCII space.
bool isPrintable(char32_t rune) {
  if (rune == ' ') return true;
  auto category = utf8proc_category(static_cast<utf8proc_int32_t>(rune));
  return category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_SO;
}

void appendHex(std::string& out, uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// The rune as it stands when printable, else its escape.
void appendEscaped(std::string& out, char32_t rune, std::string_view encoded) {
  switch (rune) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (isPrintable(rune)) {
    out += encoded;
  } else if (rune < ' ' || rune == 0x7F) {
    out += "\\x";
    appendHex(out, rune, 2);
  } else if (rune < 0x10000) {
    out += "\\u";
    appendHex(out, rune, 4);
  } else {
    out += "\\U";
    appendHex(out, rune, 8);
  }
}

// Digits of value / 10^precision after the point, trailing zeros dropped,
// with the point; empty when that fraction is zero.
std::string fraction(uint64_t value, int precision) {
  std::string digits(precision, '0');
  for (int i = precision - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  auto end = digits.find_last_not_of('0');
  if (end == std::string::npos) return "";
  return "." + digits.substr(0, end + 1);
}

// Length of the white-space character that starts text, or 0.
size_t spaceAtStart(std::string_view text) {
  if (text.empty()) return 0;
  auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if ((b(0) >= 0x09 && b(0) <= 0x0D) || b(0) == 0x20) return 1;
  if (b(0) < 0x80) return 0;
  auto decoded = decodeRune(text);
  switch (decoded.rune) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return decoded.length;
    default:
      return decoded.rune >= 0x2000 && decoded.rune <= 0x200A ? decoded.length : 0;
  }
}

// Length of the white-space character that ends text, or 0. Every one of
// them is at most three bytes long.
size_t spaceAtEnd(std::string_view text) {
  // A character of several bytes ends in one of 0x80 and above.
  if (!text.empty() && static_cast<unsigned char>(text.back()) < 0x80) return spaceAtStart(text.substr(text.size() - 1));
  for (size_t length = 1; length <= 3 && length <= text.size(); ++length) {
    auto tail = text.substr(text.size() - length);
    if (spaceAtStart(tail) == length) return length;
  }
  return 0;
}

// Appends text with its unprintable characters escaped. `special` may write
// a valid rune its own way first; it returns true when it did.
template <typename Special>
void appendEscapedText(std::string& out, std::string_view text, Special special) {
  while (!text.empty()) {
    auto decoded = decodeRune(text);
    if (decoded.length == 0) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(text[0]), 2);
      text.remove_prefix(1);
      continue;
    }
    if (!special(out, decoded.rune)) appendEscaped(out, decoded.rune, text.substr(0, decoded.length));
    text.remove_prefix(decoded.length);
  }
}

// text with every character replaced by its image under `map` (a case
// mapping of utf8proc); bytes that are not UTF-8 are kept as they are.
std::string mapCharacters(std::string_view text, utf8proc_int32_t (*map)(utf8proc_int32_t)) {
  std::string out;
  out.reserve(text.size());
  auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  auto left = static_cast<utf8proc_ssize_t>(text.size());
  while (left > 0) {
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t n = utf8proc_iterate(bytes, left, &cp);
    if (n <= 0) {
      out += static_cast<char>(*bytes);
      n = 1;
    } else {
      utf8proc_uint8_t encoded[4];
      utf8proc_ssize_t m = utf8proc_encode_char(map(cp), encoded);
      out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(m));
    }
    bytes += n;
    left -= n;
  }
  return out;
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  appendEscapedText(out, text, [](std::string& to, char32_t rune) {
    if (rune != '"' && rune != '\\') return false;
    to += '\\';
    to += static_cast<char>(rune);
    return true;
  });
  out += '"';
  return out;
}

std::string escapeUnprintable(std::string_view text, std::string_view keep) {
  std::string out;
  out.reserve(text.size());
  appendEscapedText(out, text, [keep](std::string& to, char32_t rune) {
    if (rune >= 0x80 || keep.find(static_cast<char>(rune)) == std::string_view::npos) return false;
    to += static_cast<char>(rune);
    return true;
  });
  return out;
}

std::string formatFloat(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  // The scientific form carries the shortest digits; the plain form is built
  // from them, so large integers read "123456789012345680000" rather than
  // every digit of the binary value.
  std::array<char, 64> buffer;
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::scientific);
  std::string_view scientific(buffer.data(), end - buffer.data());
  double magnitude = std::fabs(value);
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
    std::string text(scientific);
    // The exponent's leading zero goes: "1e-07" becomes "1e-7".
    size_t n = text.size();
    if (text[n - 4] == 'e' && text[n - 3] == '-' && text[n - 2] == '0') text.erase(n - 2, 1);
    return text;
  }
  std::string out;
  if (scientific.front() == '-') {
    out += '-';
    scientific.remove_prefix(1);
  }
  auto e = scientific.find('e');
  int exponent = 0;
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'), scientific.end(), exponent);
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int point = exponent + 1;  // digits before the decimal point
  int count = static_cast<int>(digits.size());
  if (point <= 0) {
    out += "0." + std::string(-point, '0') + digits;
  } else if (point >= count) {
    out += digits + std::string(point - count, '0');
  } else {
    out += digits.substr(0, point) + "." + digits.substr(point);
  }
  return out;
}

std::string formatDuration(std::chrono::nanoseconds duration) {
  int64_t count = duration.count();
  if (count == 0) return "0s";
  // Unsigned, so that the most negative duration has a magnitude too.
  uint64_t magnitude = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
  std::string out = count < 0 ? "-" : "";
  constexpr uint64_t kMicro = 1000, kMilli = 1000 * kMicro, kSecond = 1000 * kMilli;
  if (magnitude < kMicro) return out + std::to_string(magnitude) + "ns";
  if (magnitude < kMilli) {
    return out + std::to_string(magnitude / kMicro) + fraction(magnitude % kMicro, 3) + "µs";
  }
  if (magnitude < kSecond) {
    return out + std::to_string(magnitude / kMilli) + fraction(magnitude % kMilli, 6) + "ms";
  }
  uint64_t seconds = magnitude / kSecond;
  std::string secondsText = std::to_string(seconds % 60) + fraction(magnitude % kSecond, 9) + "s";
  uint64_t minutes = seconds / 60;
  if (minutes == 0) return out + secondsText;
  uint64_t hours = minutes / 60;
  if (hours > 0) out += std::to_string(hours) + "h";
  return out + std::to_string(minutes % 60) + "m" + secondsText;
}

std::string_view trimSpace(std::string_view text) {
  while (size_t n = spaceAtStart(text)) text.remove_prefix(n);
  while (size_t n = spaceAtEnd(text)) text.remove_suffix(n);
  return text;
}

std::vector<std::string_view> splitFields(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    if (size_t n = spaceAtStart(text.substr(i))) {
      if (i > start) words.push_back(text.substr(start, i - start));
      i += n;
      start = i;
    } else {
      i += std::max<size_t>(decodeRune(text.substr(i)).length, 1);
    }
  }
  if (i > start) words.push_back(text.substr(start, i - start));
  return words;
}

std::string toLowerASCII(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string lowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

std::string toLower(std::string_view text) { return mapCharacters(text, utf8proc_tolower); }

std::string toUpper(std::string_view text) { return mapCharacters(text, utf8proc_toupper); }

}  // namespace ozmira::base
