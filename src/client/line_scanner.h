#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ozmira::client {

// Splits the byte stream from the runtime into lines. A line ends at a line
// feed; a carriage return before it is dropped; a last line without a line
// feed is given by finish(). A line whose text and line feed together exceed
// the limit stops the scanner for good (tooLong()).
class LineScanner {
 public:
  static constexpr size_t kMaxLine = 8 * 1024 * 1024;

  explicit LineScanner(size_t maxLine = kMaxLine) : maxLine_(maxLine) {}

  // Appends bytes read from the stream. Lines handed out before are invalid
  // from here on.
  void feed(std::string_view bytes);
  // The next complete line, valid until the next feed; nullopt when no
  // complete line is buffered or the scanner stopped.
  std::optional<std::string_view> next();
  // At the end of the stream: the unterminated last line, if any.
  std::optional<std::string_view> finish();
  bool tooLong() const { return tooLong_; }

 private:
  size_t maxLine_;
  std::string buffer_;
  size_t start_ = 0;    // first byte not yet handed out
  size_t scanned_ = 0;  // bytes from start_ known to hold no line feed
  bool tooLong_ = false;
};

}  // namespace ozmira::client
