#pragma once

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

// Generic JSON values, our parser front end and our printer.
//
// Values are nlohmann::json (objects keep sorted keys). Parsing first turns
// invalid UTF-8 and unpaired surrogate escapes into U+FFFD, and refuses
// documents nested deeper than kMaxJsonDepth or holding a NUL byte. Printing
// is ours so that strings and numbers come out in one fixed form: "<", ">",
// "&", U+2028 and U+2029 escaped as \uXXXX, integral doubles without a
// fraction ("100"), other doubles in their shortest form. Nothing here
// recurses per level of nesting, so values at the cap are safe on any thread.
namespace ozmira::base::json {

using Value = nlohmann::json;
// A JSON object held as a map from text to value.
using Object = std::map<std::string, Value>;

// Already-encoded JSON text, written unchanged.
struct RawJSON {
  std::string text;
  bool operator==(const RawJSON&) const = default;
};

inline constexpr int kMaxJsonDepth = 10000;

// Replaces every maximal invalid UTF-8 subpart (a byte that starts no valid
// sequence, or a sequence cut short) with one U+FFFD.
std::string sanitizeUtf8(std::string_view text);

Result<Value> parse(std::string_view text);

// Turns every number inside value into a double, as values that arrive in
// results and event payloads are held.
void numbersThroughDouble(Value& value);

// A copy of value. Copy values that came from outside with it: the
// library's own copy recurses once per level of nesting.
Value deepCopy(const Value& value);

// Layout of printed JSON: indent 0 writes the compact form.
struct Layout {
  int indent = 0;
  int level = 0;
  Layout deeper() const { return {indent, level + 1}; }
};

void appendJson(std::string& out, const Value& value, Layout layout);
// Starts a new line at the layout's level.
void appendNewline(std::string& out, Layout layout);

// Compact form, no blanks between tokens.
std::string print(const Value& value);
// Indented form for files: `indent` blanks per level, no final line feed.
std::string printIndented(const Value& value, int indent);

// Appends one JSON string literal with our escapes.
void appendString(std::string& out, std::string_view text);
// Appends a number in our forms.
void appendNumber(std::string& out, double number);

// The JSON type name used in decoding errors: "string", "number", "object", ...
std::string_view typeName(const Value& value);

}  // namespace ozmira::base::json
