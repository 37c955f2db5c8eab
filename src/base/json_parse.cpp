// The parser front end: what the library's parser would get wrong is checked
// or mended before the text reaches it.
#include <algorithm>

#include <fmt/format.h>

#include "base/json.h"

namespace ozmira::base::json {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-16 code unit of the \uXXXX escape whose backslash is text[i], or -1.
int escapedUnit(std::string_view text, size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
  int unit = 0;
  for (size_t k = i + 2; k < i + 6; ++k) {
    int digit = hexDigit(text[k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Gives the deepest nesting of arrays and objects, counted outside strings,
// and inside strings turns every unpaired surrogate escape into \ufffd in
// place: the library refuses the whole text for one, where a reply carrying
// it should still arrive, with U+FFFD in its place.
int measureNestingAndMendSurrogates(std::string& text) {
  static constexpr std::string_view kReplacement = "\\ufffd";
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '"') {
        inString = false;
      } else if (c == '\\') {
        int unit = escapedUnit(text, i);
        if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(text, i + 6))) {
          i += 11;  // a pair, read by the library as one code point
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
          text.replace(i, kReplacement.size(), kReplacement);
          i += kReplacement.size() - 1;
        } else {
          ++i;  // the escaped character cannot end the string
        }
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

Result<Value> parse(std::string_view text) {
  // The library stops reading at a NUL byte and would take what came before
  // it as the whole text.
  if (auto nul = text.find('\0'); nul != std::string_view::npos) {
    return fail(fmt::format("invalid JSON: NUL byte at offset {}", nul));
  }
  std::string clean = sanitizeUtf8(text);
  if (measureNestingAndMendSurrogates(clean) > kMaxJsonDepth) {
    return fail(fmt::format("invalid JSON: nesting deeper than {} levels", kMaxJsonDepth));
  }
  try {
    return Value::parse(clean);
  } catch (const nlohmann::json::exception& e) {
    std::string message = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (auto close = message.find("] "); message.starts_with("[json.exception") && close != std::string::npos) {
      message.erase(0, close + 2);
    }
    return fail("invalid JSON: " + message);
  }
}

}  // namespace ozmira::base::json
