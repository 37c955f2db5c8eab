#include "base/json.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/format.h"
#include "base/utf8_lead.h"

namespace ozmira::base::json {

namespace {

// The UTF-8 sequence starting at text[i]: a valid one, or the maximal
// invalid subpart there (a lead byte with the continuation bytes it had
// before it was cut short, or a lone byte).
struct Sequence {
  size_t length;
  bool valid;
};

Sequence sequenceAt(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) return {1, true};
  const std::optional<utf8Lead> announced = utf8LeadOf(lead);
  if (!announced) return {1, false};
  const size_t length = static_cast<size_t>(announced->continuations) + 1;
  for (size_t k = 1; k < length; ++k) {
    if (i + k >= text.size()) return {k, false};
    const unsigned char min = k == 1 ? announced->low : 0x80, max = k == 1 ? announced->high : 0xBF;
    if (byte(i + k) < min || byte(i + k) > max) return {k, false};
  }
  return {length, true};
}

}  // namespace

std::string sanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // text[copied, i) is valid and still to be copied: valid runs go in whole.
  size_t copied = 0, i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
    } else if (const Sequence sequence = sequenceAt(text, i); sequence.valid) {
      i += sequence.length;
    } else {
      out.append(text.substr(copied, i - copied));
      out += "\xEF\xBF\xBD";
      i += sequence.length;
      copied = i;
    }
  }
  out.append(text.substr(copied));
  return out;
}

// The walks below keep their own stack rather than recursing: a value may be
// nested kMaxJsonDepth levels deep, more than a thread's stack holds frames
// for in a sanitizer build.

void numbersThroughDouble(Value& value) {
  std::vector<Value*> pending{&value};
  while (!pending.empty()) {
    Value& current = *pending.back();
    pending.pop_back();
    if (current.is_number_integer()) {
      current = current.is_number_unsigned() ? static_cast<double>(current.get<uint64_t>())
                                             : static_cast<double>(current.get<int64_t>());
    } else if (current.is_structured()) {
      for (auto& element : current) pending.push_back(&element);
    }
  }
}

namespace {

// value itself when it holds no other values, else an empty one of its kind.
Value shallowCopy(const Value& value) {
  if (value.is_array()) return Value::array();
  if (value.is_object()) return Value::object();
  return value;
}

}  // namespace

Value deepCopy(const Value& value) {
  Value root = shallowCopy(value);
  // Each entry is a structured value and its empty copy, still to be filled.
  std::vector<std::pair<const Value*, Value*>> pending{{&value, &root}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    if (from->is_array()) {
      const auto& elements = from->get_ref<const Value::array_t&>();
      auto& copies = to->get_ref<Value::array_t&>();
      copies.reserve(elements.size());
      for (const auto& element : elements) copies.push_back(shallowCopy(element));
      // Filled only now that the list no longer moves.
      for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].is_structured()) pending.emplace_back(&elements[i], &copies[i]);
      }
    } else if (from->is_object()) {
      auto& copies = to->get_ref<Value::object_t&>();
      for (const auto& [key, element] : from->get_ref<const Value::object_t&>()) {
        auto copy = copies.emplace(key, shallowCopy(element)).first;
        if (element.is_structured()) pending.emplace_back(&element, &copy->second);
      }
    }
  }
  return root;
}

void appendNewline(std::string& out, Layout layout) {
  out += '\n';
  out.append(static_cast<size_t>(layout.indent * layout.level), ' ');
}

namespace {

// Writes a value that holds no other values.
void appendScalar(std::string& out, const Value& value) {
  switch (value.type()) {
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
    default:  // null, and what no JSON text holds: discarded, binary
      out += "null";
      return;
  }
}

}  // namespace

void appendJson(std::string& out, const Value& value, Layout layout) {
  // An array or object being written: where it stands and what comes next.
  struct Open {
    const Value* container;
    Value::const_iterator next;
    Layout layout;
  };
  std::vector<Open> open;
  const Value* current = &value;
  Layout at = layout;
  while (true) {
    if (current != nullptr) {
      if (current->is_structured()) {
        out += current->is_array() ? '[' : '{';
        open.push_back({current, current->cbegin(), at});
      } else {
        appendScalar(out, *current);
      }
      current = nullptr;
    }
    if (open.empty()) return;
    Open& top = open.back();
    if (top.next == top.container->cend()) {
      if (top.layout.indent > 0 && !top.container->empty()) appendNewline(out, top.layout);
      out += top.container->is_array() ? ']' : '}';
      open.pop_back();
      continue;
    }
    if (top.next != top.container->cbegin()) out += ',';
    at = top.layout.deeper();
    if (at.indent > 0) appendNewline(out, at);
    if (top.container->is_object()) {
      appendString(out, top.next.key());
      out += at.indent > 0 ? ": " : ":";
    }
    current = &*top.next;
    ++top.next;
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
    const Sequence sequence = sequenceAt(text, i);
    if (!sequence.valid) {
      out += "\\ufffd";
      i += sequence.length;
      continue;
    }
    std::string_view character = text.substr(i, sequence.length);
    if (character == "\xE2\x80\xA8") {
      out += "\\u2028";
    } else if (character == "\xE2\x80\xA9") {
      out += "\\u2029";
    } else {
      out.append(character);
    }
    i += sequence.length;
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
