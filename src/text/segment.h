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

  // Byte offset of the next segment.
  std::size_t position() const { return pos_; }

 private:
  bool nextCluster(Segment& out);

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace ozmira::text
