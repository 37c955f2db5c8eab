#include "text/escape.h"

#include <cstring>

namespace ozmira::text {

namespace {

constexpr char kBel = '\x07';
// The first byte of U+0080..U+00BF in UTF-8, the C1 controls among them.
constexpr unsigned char kC1Lead = 0xC2;
// The second byte of U+009C, the 8-bit ST.
constexpr unsigned char kC1StringTerminator = 0x9C;

bool between(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

unsigned char byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// A control string (OSC, DCS, SOS, PM, APC) whose body starts at begin: it
// ends with ST (ESC \ or U+009C), with BEL when allowed, or just before an
// ESC that starts something else.
std::size_t controlStringEnd(std::string_view s, std::size_t begin, bool belEnds) {
  for (std::size_t i = begin; i < s.size(); ++i) {
    if (belEnds && s[i] == kBel) return i + 1;
    if (s[i] == kEsc) return i + 1 < s.size() && s[i + 1] == '\\' ? i + 2 : i;
    if (byteAt(s, i) == kC1Lead && i + 1 < s.size() && byteAt(s, i + 1) == kC1StringTerminator) return i + 2;
  }
  return s.size();
}

}  // namespace

bool escapeStartsAt(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return false;
  if (s[pos] == kEsc) return true;
  if (byteAt(s, pos) != kC1Lead || pos + 1 >= s.size()) return false;
  switch (byteAt(s, pos + 1)) {
    case 0x90:  // DCS
    case 0x98:  // SOS
    case 0x9B:  // CSI
    case 0x9D:  // OSC
    case 0x9E:  // PM
    case 0x9F:  // APC
      return true;
    default:
      return false;
  }
}

std::size_t escapeLength(std::string_view s, std::size_t pos) {
  const std::size_t n = s.size();
  if (pos + 1 >= n) return n - pos;
  const auto at = [&](std::size_t i) { return byteAt(s, i); };
  // A C1 control is its 7-bit form's second byte moved up by 0x40 (U+009B
  // is ESC [); both forms take two bytes here, so the body starts at pos + 2.
  const unsigned char kind = at(pos) == kC1Lead ? static_cast<unsigned char>(at(pos + 1) - 0x40) : at(pos + 1);
  std::size_t end;
  switch (kind) {
    case '[': {
      std::size_t i = pos + 2;
      while (i < n && between(at(i), 0x20, 0x3F)) ++i;
      end = i < n && between(at(i), 0x40, 0x7E) ? i + 1 : i;
      break;
    }
    case ']':
      end = controlStringEnd(s, pos + 2, true);
      break;
    case 'P':
    case 'X':
    case '^':
    case '_':
      end = controlStringEnd(s, pos + 2, false);
      break;
    default:
      if (between(kind, 0x20, 0x2F)) {
        std::size_t i = pos + 2;
        while (i < n && between(at(i), 0x20, 0x2F)) ++i;
        end = i < n && between(at(i), 0x30, 0x7E) ? i + 1 : i;
      } else if (between(kind, 0x30, 0x7E)) {
        end = pos + 2;
      } else {
        end = pos + 1;
      }
  }
  return end - pos;
}

std::string strip(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const void* hit = std::memchr(s.data() + pos, kEsc, s.size() - pos);
    const std::size_t esc = hit ? static_cast<const char*>(hit) - s.data() : s.size();
    out.append(s, pos, esc - pos);
    if (esc == s.size()) break;
    pos = esc + escapeLength(s, esc);
  }
  return out;
}

std::optional<std::string_view> sgrParameters(std::string_view sequence) {
  if (sequence.size() < 3 || sequence[0] != kEsc || sequence[1] != '[' || sequence.back() != 'm') {
    return std::nullopt;
  }
  std::string_view params = sequence.substr(2, sequence.size() - 3);
  for (char c : params) {
    if (!(between(c, '0', '9') || c == ';' || c == ':')) return std::nullopt;
  }
  return params;
}

}  // namespace ozmira::text
