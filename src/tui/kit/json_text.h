#pragma once

// Picking display text out of the runtime's free JSON objects.

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/json_packed.h"

namespace ozmira::tui {

// The value under key, null when absent.
const base::json::Value& valueAt(const base::json::Object& object, std::string_view key);
base::json::Value valueAt(const base::json::PackedObject& object, std::string_view key);

// The first value that is not blank, trimmed; empty when there is none.
std::string firstNonEmpty(std::initializer_list<std::string_view> values);

// The first of `keys`, in order, whose value yields text: a text that is not
// blank (returned trimmed), or an object whose firstText over "text",
// "content", "message" is not empty. Other values and missing keys are
// skipped; empty when no key yields text (and for a value that is no object).
std::string firstText(const base::json::Object& content, std::initializer_list<std::string_view> keys);
std::string firstText(const base::json::Value& content, std::initializer_list<std::string_view> keys);
std::string firstText(const base::json::PackedObject& content, std::initializer_list<std::string_view> keys);
// firstText read in place: a view into `content`, which must outlive it.
std::string_view firstTextView(const base::json::Object& content, std::initializer_list<std::string_view> keys);
std::string_view firstTextView(const base::json::Value& content, std::initializer_list<std::string_view> keys);
std::string_view firstTextView(const base::json::PackedMembers& content, std::initializer_list<std::string_view> keys);

// Empty for null; a text value trimmed; anything else as compact JSON (keys
// sorted, "<", ">", "&" escaped), cut to its first 4000 bytes and "..." when
// longer.
std::string compactJSON(const base::json::Value& value);
// compactJSON of the member `key` of packed content (empty when absent),
// printed from its packed bytes only as far as the cut keeps.
std::string compactJSON(const base::json::PackedMembers& content, std::string_view key);
// compactJSON of a packed object as a whole, printed the same way.
std::string compactJSON(const base::json::PackedMembers& object);

}  // namespace ozmira::tui
