#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "base/record.h"

namespace ozmira::base {

// A text that is almost always short, such as a time stamp, held in place
// up to kInline bytes where a string would allocate past fifteen; a longer
// one is held apart. Every node of a conversation carries one.
class ShortText {
 public:
  static constexpr size_t kInline = 30;

  ShortText() = default;
  ShortText(std::string_view text) { assign(text); }                                // NOLINT
  ShortText(const std::string& text) : ShortText(std::string_view(text)) {}        // NOLINT
  ShortText(const char* text) : ShortText(std::string_view(text)) {}               // NOLINT
  ShortText(const ShortText& other) { assign(other.view()); }
  ShortText(ShortText&& other) noexcept = default;
  ShortText& operator=(const ShortText& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  ShortText& operator=(ShortText&& other) noexcept = default;

  std::string_view view() const { return apart_ ? std::string_view(*apart_) : std::string_view(inline_, size_); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  bool empty() const { return view().empty(); }

  friend bool operator==(const ShortText& a, const ShortText& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortText& a, const char* b) { return a.view() == b; }
  friend bool operator==(const ShortText& a, const std::string& b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const ShortText& t) { return out << t.view(); }

 private:
  void assign(std::string_view text);

  uint8_t size_ = 0;  // of the text in place
  char inline_[kInline] = {};
  std::unique_ptr<std::string> apart_;  // a longer text
};

}  // namespace ozmira::base

namespace ozmira::base::json {

template <>
struct Codec<ShortText> : TextCodec<ShortText> {};

}  // namespace ozmira::base::json
