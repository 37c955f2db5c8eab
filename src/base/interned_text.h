#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "base/record.h"

namespace ozmira::base {

// A text of a small vocabulary that a great many records repeat (a node's
// type, role and chain), held once for the whole program: each record keeps
// a pointer to it instead of a string of its own. Texts are never freed, so
// only texts of such a vocabulary belong here, never one that differs per
// record. Reading is free; putting a text in looks it up under a lock.
class InternedText {
 public:
  InternedText() = default;
  InternedText(std::string_view text);  // NOLINT: a text is an interned text
  InternedText(const std::string& text) : InternedText(std::string_view(text)) {}  // NOLINT
  InternedText(const char* text) : InternedText(std::string_view(text)) {}        // NOLINT

  const std::string& str() const { return *text_; }
  operator const std::string&() const { return *text_; }  // NOLINT
  operator std::string_view() const { return *text_; }    // NOLINT
  bool empty() const { return text_->empty(); }
  size_t size() const { return text_->size(); }

  friend bool operator==(const InternedText& a, const InternedText& b) { return a.text_ == b.text_; }
  friend bool operator==(const InternedText& a, std::string_view b) { return *a.text_ == b; }
  friend bool operator==(const InternedText& a, const char* b) { return *a.text_ == b; }
  friend bool operator==(const InternedText& a, const std::string& b) { return *a.text_ == b; }
  friend auto operator<=>(const InternedText& a, const InternedText& b) { return *a.text_ <=> *b.text_; }
  friend std::ostream& operator<<(std::ostream& out, const InternedText& t) { return out << *t.text_; }

 private:
  static const std::string kEmpty;
  const std::string* text_ = &kEmpty;
};

}  // namespace ozmira::base

namespace ozmira::base::json {

template <>
struct Codec<InternedText> : TextCodec<InternedText> {};

}  // namespace ozmira::base::json
