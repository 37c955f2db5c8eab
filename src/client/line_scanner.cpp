/*
 * Cuts lines out of one buffer and hands them out as views into it. Call next until it gives
 * nothing after each feed, and before finish, which takes all that is left as a single line. Once
 * tooLong_ is set, nothing more is accepted or returned.
 */
#include "client/line_scanner.h"

namespace ozmira::client {

namespace {

std::string_view withoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

void LineScanner::feed(std::string_view bytes) {
  if (tooLong_) return;
  // Drop what was handed out, so the buffer holds one partial line at most
  // beyond the new bytes.
  buffer_.erase(0, start_);
  // scanned_ counts from start_, so it stays right after the erase.
  start_ = 0;
  buffer_.append(bytes);
}

std::optional<std::string_view> LineScanner::next() {
  if (tooLong_) return std::nullopt;
  size_t newline = buffer_.find('\n', start_ + scanned_);
  if (newline == std::string::npos) {
    scanned_ = buffer_.size() - start_;
    // With a limit of 8, eight bytes without a line feed can no longer become a valid line.
    if (scanned_ >= maxLine_) tooLong_ = true;
    return std::nullopt;
  }
  size_t length = newline - start_;
  if (length + 1 > maxLine_) {
    tooLong_ = true;
    return std::nullopt;
  }
  std::string_view line(buffer_.data() + start_, length);
  start_ = newline + 1;
  scanned_ = 0;
  return withoutCarriageReturn(line);
}

std::optional<std::string_view> LineScanner::finish() {
  if (tooLong_ || start_ >= buffer_.size()) return std::nullopt;
  if (buffer_.size() - start_ >= maxLine_) {
    tooLong_ = true;
    return std::nullopt;
  }
  std::string_view line(buffer_.data() + start_, buffer_.size() - start_);
  start_ = buffer_.size();
  return withoutCarriageReturn(line);
}

}  // namespace ozmira::client
