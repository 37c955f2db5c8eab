/*
 * Turns JSON setting values into text and typed text back into JSON values, keeping no state
 * between calls. Two number forms share one shortest-digits conversion: the generic text switches
 * to an exponent for large and small numbers and serves comparison, while the display text stays
 * in plain decimal and serves summaries, range labels and the editor's prefill. In the other
 * direction, the field's type picks the parser, and typed numbers come back as doubles.
 */
#include "tui/config/settings_values.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "base/format.h"
#include "tui/kit/json_text.h"

namespace ozmira::tui {
namespace {

std::string shortestNumber(double number, std::chars_format form) {
  std::array<char, 512> buffer;  // the fixed form of 1e308 has 309 digits
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, form);
  if (ec != std::errc()) return base::formatFloat(number);
  return std::string(buffer.data(), end);
}

// The decimal exponent of the shortest digits: 1e6 gives 6, 0.00012 gives -4.
int decimalExponent(double number) {
  // The exponent is read off the text because a logarithm could round to the wrong side of a power
  // of ten.
  const std::string scientific = shortestNumber(number, std::chars_format::scientific);
  const size_t e = scientific.find('e');
  int exponent = 0;
  if (e == std::string::npos) return 0;
  // from_chars accepts a minus but no plus: "1e+06" is read from "06" and gives 6, "1e-05" from
  // "-05" and gives -5.
  const char* from = scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0);
  std::from_chars(from, scientific.data() + scientific.size(), exponent);
  return exponent;
}

std::string numberText(double number) {
  if (!std::isfinite(number)) return base::formatFloat(number);
  // Negative zero keeps its sign, so settingModified sees it as different from 0.
  if (number == 0) return std::signbit(number) ? "-0" : "0";
  const int exponent = decimalExponent(number);
  // 999999 has exponent 5 and stays fixed, 1e6 has 6 and becomes "1e+06"; 0.0001 has -4 and stays
  // fixed, 0.00001 becomes "1e-05".
  if (exponent < -4 || exponent >= 6) return shortestNumber(number, std::chars_format::scientific);
  return shortestNumber(number, std::chars_format::fixed);
}

std::string replaceLineFeeds(std::string text) {
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

// A signed decimal integer: an optional sign, then digits only.
bool parseInteger(std::string_view text, int64_t& out) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A digit has to follow the sign: a lone "+" and "--1" stop here.
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Unread characters mean failure: "4.2" stops at the point and "1e3" at the letter.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  // Negative numbers reach one further than positive ones: -9223372036854775808 is allowed,
  // 9223372036854775808 is not.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (magnitude > limit) return false;
  // Negating while still unsigned lets 2^63 wrap to the lowest int64_t; negating it as a signed
  // value would overflow.
  out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// A finite double in decimal notation with an optional sign, fraction and
// exponent; JSON holds no infinity or NaN, so neither is accepted.
bool parseNumber(std::string_view text, double& out) {
  // from_chars takes no leading plus, so one is removed; a second one is refused below.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
  // from_chars reads "inf" without an error, so the isfinite test is what rejects it; "1e999"
  // already fails with a range error.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

std::string configValueText(const base::json::Value& value) {
  if (value.is_null()) return "<nil>";
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number()) return numberText(value.get<double>());
  std::string out = value.is_array() ? "[" : "map[";
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) out += ' ';
    first = false;
    if (value.is_object()) out += it.key() + ":";
    // Nested values use the same form, and texts carry no quotes, so the text "30" and the number
    // 30 read alike.
    out += configValueText(*it);
  }
  return out + "]";
}

bool configValueBool(const base::json::Value& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) return base::toLower(base::trimSpace(value.get<std::string>())) == "true";
  return false;
}

std::string formatConfigScalar(const base::json::Value& value) {
  if (value.is_null()) return "";
  if (value.is_number()) {
    const double number = value.get<double>();
    return std::isfinite(number) ? shortestNumber(number, std::chars_format::fixed) : base::formatFloat(number);
  }
  // trimSpace gives a view into the temporary string, so the copy has to be made within this
  // expression.
  if (value.is_string()) return std::string(base::trimSpace(replaceLineFeeds(value.get<std::string>())));
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  return compactJSON(value);
}

std::string formatConfigEditable(const base::json::Value& value) {
  if (value.is_string()) return value.get<std::string>();
  return formatConfigScalar(value);
}

bool secretValueSet(const base::json::Value& value) {
  return value.is_string() && !base::trimSpace(value.get<std::string>()).empty();
}

std::string formatConfigValue(const protocol::ConfigField& field) {
  // Secrecy is tested before the type, so a secret's value never reaches the returned text.
  if (field.Secret) return secretValueSet(field.Value) ? "●●● set" : "not set";
  if (field.Type == "boolean") return configValueBool(field.Value) ? "on" : "off";
  const std::string shown = formatConfigScalar(field.Value);
  return base::trimSpace(shown).empty() ? "-" : shown;
}

bool settingModified(const protocol::ConfigField& field) {
  if (field.Secret) return secretValueSet(field.Value);
  return configValueText(field.Value) != configValueText(field.Default);
}

std::string settingsRangeLabel(const protocol::ConfigField& field) {
  const auto bound = [](const std::optional<double>& b) { return b ? formatConfigScalar(*b) : std::string("..."); };
  return bound(field.Minimum) + "-" + bound(field.Maximum);
}

// Only the type is checked here; Minimum, Maximum and Enum are not consulted.
base::Result<base::json::Value> parseSettingInput(std::string_view text, const protocol::ConfigField& field) {
  const std::string_view t = base::trimSpace(text);
  const std::string& key = field.Key;
  if (field.Type == "number") {
    if (t.empty()) return std::unexpected(base::Error(key + " requires a number value"));
    double number = 0;
    if (!parseNumber(t, number)) return std::unexpected(base::Error(key + " must be a number"));
    return base::json::Value(number);
  }
  if (field.Type == "integer") {
    if (t.empty()) return std::unexpected(base::Error(key + " requires an integer value"));
    int64_t number = 0;
    if (!parseInteger(t, number)) return std::unexpected(base::Error(key + " must be an integer"));
    return base::json::Value(static_cast<double>(number));
  }
  if (field.Type == "json") {
    if (t.empty()) return std::unexpected(base::Error(key + " requires a JSON value"));
    auto parsed = base::json::parse(t);
    if (!parsed) return std::unexpected(base::Error(key + " must be valid JSON: " + parsed.error().message()));
    base::json::numbersThroughDouble(*parsed);
    return std::move(*parsed);
  }
  // Strings, and types without a branch above, are sent as typed, with their outer blanks.
  return base::json::Value(std::string(text));
}

}  // namespace ozmira::tui
