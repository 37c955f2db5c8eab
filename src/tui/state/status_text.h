#pragma once

// The status line's text. It reads as the string it is, and counts every
// time it is set, so whoever watches it (the open panel, panel_notice.h)
// can tell that an action set it even to the words it already held: a
// second Enter on a form that is still incomplete gives the same refusal.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace ozmira::tui {

class statusText : public std::string {
 public:
  statusText() = default;

  statusText& operator=(std::string text) {
    std::string::operator=(std::move(text));
    ++sets_;
    return *this;
  }
  statusText& operator=(std::string_view text) { return *this = std::string(text); }
  statusText& operator=(const char* text) { return *this = std::string(text); }
  void clear() { *this = std::string(); }

  // How many times it has been set.
  uint64_t sets() const { return sets_; }

  // Tests print it as the text it is.
  friend void PrintTo(const statusText& text, std::ostream* os);

 private:
  uint64_t sets_ = 0;
};

}  // namespace ozmira::tui
