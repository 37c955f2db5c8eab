#include "text/escape.h"

#include <cstring>

namespace ozmira::text {

namespace {

constexpr char kBel = '\x07';

bool between(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

// A control string (OSC, DCS, SOS, PM, APC) whose body starts at begin: it
// ends with ST, with BEL when allowed, or just before an ESC that starts
// something else.
std::size_t controlStringEnd(std::string_view s, std::size_t begin, bool belEnds) {
  for (std::size_t i = begin; i < s.size(); ++i) {
    if (belEnds && s[i] == kBel) return i + 1;
    if (s[i] == kEsc) return i + 1 < s.size() && s[i + 1] == '\\' ? i + 2 : i;
  }
  return s.size();
}

}  // namespace

std::size_t escapeLength(std::string_view s, std::size_t pos) {
  const std::size_t n = s.size();
  if (pos + 1 >= n) return n - pos;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char kind = at(pos + 1);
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
