#include "text/segment.h"

#include <utf8proc.h>

#include <algorithm>

#include "text/utf8.h"
#include "text/width.h"

namespace ozmira::text {

namespace {

constexpr char32_t kVariationSelector16 = 0xFE0F;

bool isRegionalIndicator(char32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

}  // namespace

bool Segmenter::nextCluster(Segment& out) {
  const std::size_t n = text_.size();
  const std::size_t start = pos_;
  Decoded first = decodeUtf8(text_, pos_);
  char32_t prev = first.codePoint;
  pos_ += first.length;

  int widest = runeWidth(prev);
  bool emojiPresentation = false;
  int regionalIndicators = isRegionalIndicator(prev) ? 1 : 0;
  utf8proc_int32_t state = 0;
  while (pos_ < n && text_[pos_] != kEsc) {
    const Decoded next = decodeUtf8(text_, pos_);
    bool boundary;
    if (prev < 0x80 && next.codePoint < 0x80) {
      boundary = !(prev == '\r' && next.codePoint == '\n');
    } else {
      boundary = utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(prev),
                                                   static_cast<utf8proc_int32_t>(next.codePoint),
                                                   &state);
    }
    if (boundary) break;
    prev = next.codePoint;
    pos_ += next.length;
    widest = std::max(widest, runeWidth(prev));
    emojiPresentation = emojiPresentation || prev == kVariationSelector16;
    regionalIndicators += isRegionalIndicator(prev) ? 1 : 0;
  }
  if (emojiPresentation || regionalIndicators >= 2) widest = 2;
  out = {text_.substr(start, pos_ - start), widest, false};
  return true;
}

}  // namespace ozmira::text
