#pragma once

// A UTF-8 text in the UTF-16 form the highlighter reads, with the way back
// from UTF-16 positions to byte positions of the original. Invalid UTF-8
// reads as U+FFFD, one per maximal invalid subpart, so every position maps
// back to a byte position and pieces cut there are pieces of the original.

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace ozmira::highlight {

class Utf16Text {
 public:
  explicit Utf16Text(std::string_view utf8);

  const QString& text() const { return text_; }
  // The byte position of the code point whose form starts at (or, for a
  // surrogate pair's second half, holds) UTF-16 position `unit`; the length
  // of the original for the end.
  std::size_t byteAt(int unit) const {
    return ascii_ ? static_cast<std::size_t>(unit) : bytes_[static_cast<std::size_t>(unit)];
  }

 private:
  QString text_;
  bool ascii_ = true;                 // positions are the same in both forms
  std::vector<std::uint32_t> bytes_;  // by UTF-16 position, one past the end included
};

}  // namespace ozmira::highlight
