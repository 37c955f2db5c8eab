// The parser front end: what the library's parser would get wrong is checked
// or mended before the text reaches it.
#include <algorithm>

#include <fmt/format.h>

#include "base/json.h"

namespace ozmira::base::json {

namespace {

// The deepest nesting of arrays and objects in text, counted outside strings.
int nestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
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
  if (nestingDepth(text) > kMaxJsonDepth) {
    return fail(fmt::format("invalid JSON: nesting deeper than {} levels", kMaxJsonDepth));
  }
  std::string clean = sanitizeUtf8(text);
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
