#pragma once

// Splits text into what a terminal draws: escape sequences (no cells) and
// grapheme clusters with their width in cells. Every other measuring,
// cutting and decoding function of the layer is built on this one scan.
//
// Cluster widths: the widest code point of the cluster (see runeWidth), at
// most 2; a cluster holding VARIATION SELECTOR-16 (emoji presentation) or a
// pair of regional indicators (a flag) takes 2. An escape sequence ends a
// cluster: combining marks after one form a zero-width cluster of their own.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/escape.h"

namespace ozmira::text {

struct Segment {
  std::string_view bytes;
  int width = 0;        // cells; always 0 for an escape
  bool escape = false;  // an escape sequence rather than a cluster
};

class Segmenter {
 public:
  explicit Segmenter(std::string_view text) : text_(text) {}

  // The next segment, or false at the end of the text.
  bool next(Segment& out) {
    const std::size_t n = text_.size();
    if (pos_ >= n) return false;
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    // Printable ASCII followed by ASCII (or nothing) is a cluster on its own.
    if (c >= 0x20 && c < 0x7F &&
        (pos_ + 1 == n || static_cast<unsigned char>(text_[pos_ + 1]) < 0x80)) {
      out = {text_.substr(pos_, 1), 1, false};
      ++pos_;
      return true;
    }
    if (c == static_cast<unsigned char>(kEsc)) {
      const std::size_t len = escapeLength(text_, pos_);
      out = {text_.substr(pos_, len), 0, true};
      pos_ += len;
      return true;
    }
    return nextCluster(out);
  }

  // Skips the printable ASCII characters ahead that are clusters on their
  // own (each followed by ASCII or the end) and returns how many (= cells).
  int skipAscii() {
    const std::size_t n = text_.size(), start = pos_;
    while (pos_ + 8 <= n && allPrintableAscii(text_.data() + pos_)) pos_ += 8;
    while (pos_ < n) {
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c < 0x20 || c >= 0x7F) break;
      ++pos_;
    }
    // The last of the run may begin a cluster with the non-ASCII code point after it.
    if (pos_ > start && pos_ < n && static_cast<unsigned char>(text_[pos_]) >= 0x80) --pos_;
    return static_cast<int>(pos_ - start);
  }

 private:
  // Whether the 8 bytes at p are all in 0x20..0x7E, tested a word at a time.
  static bool allPrintableAscii(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    const std::uint64_t below20 = (x - 0x20 * ones) & ~x;  // high bit set where a byte < 0x20
    const std::uint64_t del = x ^ (0x7F * ones);
    const std::uint64_t isDel = (del - ones) & ~del;      // high bit set where a byte == 0x7F
    return ((x | below20 | isDel) & highs) == 0;
  }

  // A decoded code point with what the cluster rules need of it.
  struct CodePoint {
    char32_t value;
    int length;
    int boundClass;
    int width;
  };

  bool nextCluster(Segment& out);
  CodePoint codePointAt(std::size_t pos);

  std::string_view text_;
  std::size_t pos_ = 0;
  // The code point after the last cluster, already decoded while looking
  // for that cluster's end.
  std::size_t lookaheadAt_ = std::string_view::npos;
  CodePoint lookahead_{};
};

}  // namespace ozmira::text
