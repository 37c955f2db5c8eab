/*
 * Interprets the parameters of SGR sequences, the part between the introducer and the final "m".
 * The string is split into groups at ';' and each group into numbers at ':', and forEachParameter
 * walks the groups, folding the pieces of an extended colour into one call. applySgr and sgrResets
 * both sit on that walk, so they agree on which numbers are codes and which are only parts of a
 * colour. Attributes are updated in place, so sequences must be applied in the order they occur in
 * the text.
 */
#include "text/sgr.h"

#include <fmt/format.h>

#include <functional>
#include <ostream>
#include <vector>

namespace ozmira::text {

namespace {

// One ';'-separated parameter with its ':' sub-parameters; an empty field
// reads as 0, and values saturate instead of overflowing.
std::vector<int> fields(std::string_view group) {
  // Starting with one zero makes the result never empty, so callers may read element 0 without a
  // check.
  std::vector<int> out(1, 0);
  for (char c : group) {
    if (c == ':') {
      out.push_back(0);
    } else if (out.back() < 1'000'000) {
      // The limit is tested before multiplying, so the largest value reachable is 9,999,999, which
      // fits an int and is still far from any valid code.
      out.back() = out.back() * 10 + (c - '0');
    }
  }
  return out;
}

// Yields at least one group even for empty input, so a sequence without parameters reads as a
// single 0, which is a reset.
std::vector<std::vector<int>> groups(std::string_view params) {
  std::vector<std::vector<int>> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = params.find(';', start);
    // In the last round end is npos; the length is then larger than what remains, and substr stops
    // at the end of the string.
    out.push_back(fields(params.substr(start, end - start)));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

bool isByte(int v) { return v >= 0 && v <= 255; }

// Reads the colour of an extended colour parameter (38, 48, 58) that starts
// at groups[i]; returns how many further groups it used, and sets ok when
// the colour was well formed.
std::size_t extendedColor(const std::vector<std::vector<int>>& all, std::size_t i, SgrColor& color, bool& ok) {
  const std::vector<int>& head = all[i];
  ok = false;
  if (head.size() > 1) {  // colon form: 38:5:n or 38:2:[space]:r:g:b
    if (head[1] == 5 && head.size() >= 3 && isByte(head[2])) {
      color = SgrColor::indexed(head[2]), ok = true;
    } else if (head[1] == 2 && head.size() >= 5) {
      // The optional colour space shifts the channels by one: 38:2:10:20:30 has five fields with
      // red at 2, while 38:2::10:20:30 has six with red at 3.
      const std::size_t r = head.size() >= 6 ? 3 : 2;
      if (isByte(head[r]) && isByte(head[r + 1]) && isByte(head[r + 2])) {
        color = SgrColor::of(Color::rgb(head[r], head[r + 1], head[r + 2])), ok = true;
      }
    }
    // The colon form keeps the whole colour in its own group, so nothing after it is consumed,
    // even when it is malformed.
    return 0;
  }
  // A missing group reads as -1, which matches no mode and fails isByte, so a truncated colour is
  // rejected without reading past the end.
  const auto value = [&](std::size_t k) { return i + k < all.size() ? all[i + k][0] : -1; };
  if (value(1) == 5) {
    if (isByte(value(2))) color = SgrColor::indexed(value(2)), ok = true;
    // The groups are consumed even if the index is out of range, so they are not taken for codes
    // of their own. The cap keeps the count within the groups that exist.
    return std::min<std::size_t>(2, all.size() - i - 1);
  }
  if (value(1) == 2) {
    if (isByte(value(2)) && isByte(value(3)) && isByte(value(4))) {
      color = SgrColor::of(Color::rgb(value(2), value(3), value(4))), ok = true;
    }
    return std::min<std::size_t>(4, all.size() - i - 1);
  }
  // An unknown mode takes only its mode number along; the groups after it are read as ordinary
  // codes.
  return i + 1 < all.size() ? 1 : 0;
}

// Calls apply(code, sub-parameters, extended colour) for every parameter.
void forEachParameter(std::string_view params,
                      const std::function<void(int, const std::vector<int>&, const SgrColor*)>& apply) {
  const auto all = groups(params);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const int code = all[i][0];
    if (code == 38 || code == 48 || code == 58) {
      SgrColor color;
      bool ok;
      const std::size_t used = extendedColor(all, i, color, ok);
      apply(code, all[i], ok ? &color : nullptr);
      // Skips the colour's own groups. In 38;5;81;1 two are used, so the loop goes on at the final
      // 1 and reads it as bold, and the 5 is never seen as a code.
      i += used;
    } else {
      apply(code, all[i], nullptr);
    }
  }
}

}  // namespace

std::string SgrColor::toString() const {
  switch (kind) {
    case Kind::Default:
      return "default";
    case Kind::Basic:
      return fmt::format("basic {}", index);
    case Kind::Indexed:
      return fmt::format("indexed {}", index);
    case Kind::Rgb:
      return Color::rgb(rgb.r, rgb.g, rgb.b).toHex();
  }
  return {};
}

std::ostream& operator<<(std::ostream& out, const SgrColor& color) { return out << color.toString(); }

void applySgr(std::string_view params, SgrAttributes& a) {
  // Codes without a branch change nothing. That includes 58, whose colour is parsed just so that
  // its numbers are skipped, and a 38 or 48 with a malformed colour, which leaves the earlier
  // colour in place.
  forEachParameter(params, [&](int code, const std::vector<int>& sub, const SgrColor* extended) {
    if (code == 0) {
      a = SgrAttributes{};
    } else if (code == 1) {
      a.bold = true;
    } else if (code == 22) {
      a.bold = false;
    } else if (code == 3) {
      a.italic = true;
    } else if (code == 23) {
      a.italic = false;
    } else if (code == 4) {
      a.underline = sub.size() < 2 || sub[1] != 0;  // 4:0 is "no underline"
    } else if (code == 24) {
      a.underline = false;
    } else if (code == 9) {
      a.strikethrough = true;
    } else if (code == 29) {
      a.strikethrough = false;
    } else if (code >= 30 && code <= 37) {
      a.foreground = SgrColor::basic(code - 30);
    } else if (code >= 90 && code <= 97) {
      // The bright colours take the indices 8 to 15, so 94 becomes 94 - 90 + 8 = 12.
      a.foreground = SgrColor::basic(code - 90 + 8);
    } else if (code == 39) {
      a.foreground = {};
    } else if (code >= 40 && code <= 47) {
      a.background = SgrColor::basic(code - 40);
    } else if (code >= 100 && code <= 107) {
      a.background = SgrColor::basic(code - 100 + 8);
    } else if (code == 49) {
      a.background = {};
    } else if (code == 38 && extended) {
      a.foreground = *extended;
    } else if (code == 48 && extended) {
      a.background = *extended;
    }
  });
}

// True if a reset occurs anywhere among the parameters, even when later ones set attributes again,
// as in 0;1. The 0 in 38;5;0 is a colour index and does not count.
bool sgrResets(std::string_view params) {
  bool reset = false;
  forEachParameter(params, [&](int code, const std::vector<int>&, const SgrColor*) { reset = reset || code == 0; });
  return reset;
}

}  // namespace ozmira::text
