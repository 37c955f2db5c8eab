#include "base/json.h"

#include <cmath>

#include <fmt/format.h>

#include "base/format.h"

namespace ozmira::base::json {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0.
size_t validSequenceLength(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no UTF-16 surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string sanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t length = validSequenceLength(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

void numbersThroughDouble(Value& value) {
  if (value.is_number_integer()) {
    value = value.is_number_unsigned() ? static_cast<double>(value.get<uint64_t>())
                                       : static_cast<double>(value.get<int64_t>());
  } else if (value.is_structured()) {
    for (auto& element : value) numbersThroughDouble(element);
  }
}

void appendNewline(std::string& out, Layout layout) {
  out += '\n';
  out.append(static_cast<size_t>(layout.indent * layout.level), ' ');
}

void appendJson(std::string& out, const Value& value, Layout layout) {
  switch (value.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
      out += "null";
      return;
    case Value::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Value::value_t::number_integer:
      out += fmt::format("{}", value.get<int64_t>());
      return;
    case Value::value_t::number_unsigned:
      out += fmt::format("{}", value.get<uint64_t>());
      return;
    case Value::value_t::number_float:
      appendNumber(out, value.get<double>());
      return;
    case Value::value_t::string:
      appendString(out, value.get_ref<const std::string&>());
      return;
    case Value::value_t::binary:
      out += "null";
      return;
    case Value::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        if (layout.indent > 0) appendNewline(out, layout.deeper());
        appendJson(out, element, layout.deeper());
      }
      if (layout.indent > 0 && !value.empty()) appendNewline(out, layout);
      out += ']';
      return;
    }
    case Value::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, element] : value.items()) {
        if (!first) out += ',';
        first = false;
        if (layout.indent > 0) appendNewline(out, layout.deeper());
        appendString(out, key);
        out += layout.indent > 0 ? ": " : ":";
        appendJson(out, element, layout.deeper());
      }
      if (layout.indent > 0 && !value.empty()) appendNewline(out, layout);
      out += '}';
      return;
    }
  }
}

std::string print(const Value& value) {
  std::string out;
  appendJson(out, value, Layout{});
  return out;
}

std::string printIndented(const Value& value, int indent) {
  std::string out;
  appendJson(out, value, Layout{indent, 0});
  return out;
}

void appendString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    size_t length = validSequenceLength(text, i);
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    std::string_view sequence = text.substr(i, length);
    if (sequence == "\xE2\x80\xA8") {
      out += "\\u2028";
    } else if (sequence == "\xE2\x80\xA9") {
      out += "\\u2029";
    } else {
      out.append(sequence);
    }
    i += length;
  }
  out += '"';
}

void appendNumber(std::string& out, double number) {
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  out += formatFloat(number);
}

std::string_view typeName(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null: return "null";
    case Value::value_t::boolean: return "bool";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: return "number";
    case Value::value_t::string: return "string";
    case Value::value_t::array: return "array";
    case Value::value_t::object: return "object";
    default: return "value";
  }
}

}  // namespace ozmira::base::json
