/*
 * Gets short texts out of JSON, held either as parsed values or in packed form. The firstText
 * overloads return copies of what the firstTextView overloads find, and those search the keys in
 * the caller's order and go down into nested objects. The views point into the content searched,
 * so it must outlive them. The compactJSON overloads turn a whole value into text, with
 * cutCompactJSON bounding what is printed.
 */
#include "tui/kit/json_text.h"

#include "base/format.h"

namespace ozmira::tui {
namespace {

// In bytes, without the "..." added after a cut. Strings that compactJSON returns trimmed are not
// held to it.
constexpr std::size_t kCompactJSONLimit = 4000;

// Shared by both object kinds: `lookup` returns the value under a key or null.
template <typename Lookup>
std::string_view firstTextBy(const Lookup& lookup, std::initializer_list<std::string_view> keys) {
  // The order of the keys decides, not that of the members. A blank string counts as absent, and
  // the search goes on with the next key.
  for (std::string_view key : keys) {
    const base::json::Value* value = lookup(key);
    if (value == nullptr) continue;
    if (value->is_string()) {
      const std::string_view trimmed = base::trimSpace(value->get_ref<const std::string&>());
      if (!trimmed.empty()) return trimmed;
    } else if (value->is_object()) {
      // The nested search uses its own fixed keys and can descend again: for the key "message",
      // {"message": {"content": {"text": "hi"}}} gives "hi".
      const std::string_view nested = firstTextView(*value, {"text", "content", "message"});
      if (!nested.empty()) return nested;
    }
  }
  return {};
}

// Printed JSON cut to the limit, "..." marking the cut.
std::string cutCompactJSON(std::string printed) {
  if (printed.size() > kCompactJSONLimit) {
    printed.resize(kCompactJSONLimit);
    printed.append("...");
  }
  return printed;
}

}  // namespace

const base::json::Value& valueAt(const base::json::Object& object, std::string_view key) {
  // The function returns a reference, so an absent key needs a value that outlives the call.
  // Callers can't tell an absent key from one that holds null.
  static const base::json::Value null;
  const auto it = object.find(std::string(key));
  return it == object.end() ? null : it->second;
}

base::json::Value valueAt(const base::json::PackedObject& object, std::string_view key) { return object.value(key); }

std::string firstNonEmpty(std::initializer_list<std::string_view> values) {
  for (std::string_view value : values) {
    const std::string_view trimmed = base::trimSpace(value);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return {};
}

std::string firstText(const base::json::Object& content, std::initializer_list<std::string_view> keys) {
  return std::string(firstTextView(content, keys));
}

std::string firstText(const base::json::Value& content, std::initializer_list<std::string_view> keys) {
  return std::string(firstTextView(content, keys));
}

std::string firstText(const base::json::PackedObject& content, std::initializer_list<std::string_view> keys) {
  // The copy is made within this expression, while what members() returned still exists.
  return std::string(firstTextView(content.members(), keys));
}

std::string_view firstTextView(const base::json::Object& content, std::initializer_list<std::string_view> keys) {
  return firstTextBy(
      [&](std::string_view key) -> const base::json::Value* {
        const auto it = content.find(std::string(key));
        return it == content.end() ? nullptr : &it->second;
      },
      keys);
}

std::string_view firstTextView(const base::json::Value& content, std::initializer_list<std::string_view> keys) {
  // Keys are looked up only in an object: a content that is itself a string gives nothing.
  if (!content.is_object()) return {};
  return firstTextBy(
      [&](std::string_view key) -> const base::json::Value* {
        const auto it = content.find(key);
        return it == content.end() ? nullptr : &*it;
      },
      keys);
}

std::string_view firstTextView(const base::json::PackedMembers& content, std::initializer_list<std::string_view> keys) {
  using Kind = base::json::PackedMembers::Kind;
  // The same rules as in firstTextBy, written for packed members. A change to one must be made to
  // the other, or the two forms give different texts for the same JSON.
  for (std::string_view key : keys) {
    const auto member = content.find(key);
    if (!member) continue;
    if (member->kind == Kind::Text) {
      const std::string_view trimmed = base::trimSpace(member->bytes);
      if (!trimmed.empty()) return trimmed;
    } else if (member->kind == Kind::Object) {
      const std::string_view nested = firstTextView(member->members(), {"text", "content", "message"});
      if (!nested.empty()) return nested;
    }
  }
  return {};
}

std::string compactJSON(const base::json::Value& value) {
  if (value.is_null()) return {};
  // A string comes back without quotes or escapes, as text rather than as JSON.
  if (value.is_string()) return std::string(base::trimSpace(value.get_ref<const std::string&>()));
  return cutCompactJSON(base::json::print(value));
}

std::string compactJSON(const base::json::PackedMembers& object) {
  std::string out;
  object.appendPrinted(out, kCompactJSONLimit);
  return cutCompactJSON(std::move(out));
}

std::string compactJSON(const base::json::PackedMembers& content, std::string_view key) {
  using Kind = base::json::PackedMembers::Kind;
  const auto member = content.find(key);
  if (!member) return {};
  switch (member->kind) {
    case Kind::Text:
      return std::string(base::trimSpace(member->bytes));
    case Kind::Object:
    case Kind::Array: {
      std::string out;
      member->appendPrinted(out, kCompactJSONLimit);
      return cutCompactJSON(std::move(out));
    }
    case Kind::Other:
      break;
  }
  // Null gives an empty text, as an absent key does and as in the overload for a parsed value.
  if (member->bytes == "null") return {};
  // One byte more than the limit is taken, so that cutCompactJSON can tell there was more: of 5000
  // bytes 4001 are copied, then cut to 4000 and marked with "...". With just 4000 copied the mark
  // would be missing.
  return cutCompactJSON(std::string(member->bytes.substr(0, kCompactJSONLimit + 1)));
}

}  // namespace ozmira::tui
