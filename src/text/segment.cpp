#include "text/segment.h"

#include <utf8proc.h>

#include "text/utf8.h"

namespace ozmira::text {

namespace {

constexpr char32_t kVariationSelector16 = 0xFE0F;

// Grapheme-cluster boundaries (extended clusters, as utf8proc defines them)
// decided from the boundary classes utf8proc stores, so that one property
// lookup per code point gives both its class and its width.
class ClusterBreaker {
 public:
  explicit ClusterBreaker(int first) { advance(first); }

  // Whether a cluster boundary lies before a code point of class `next`
  // (following the one given last); then moves past it.
  bool breaksBefore(int next) {
    const bool boundary = decide(next);
    advance(next);
    return boundary;
  }

 private:
  bool decide(int next) const {
    // The common case first: only a Prepend character holds on to an Other.
    if (next == UTF8PROC_BOUNDCLASS_OTHER) return prev_ != UTF8PROC_BOUNDCLASS_PREPEND;
    if (prev_ == UTF8PROC_BOUNDCLASS_CR && next == UTF8PROC_BOUNDCLASS_LF) return false;
    if (isControl(prev_) || isControl(next)) return true;
    if (prev_ == UTF8PROC_BOUNDCLASS_L &&
        (next == UTF8PROC_BOUNDCLASS_L || next == UTF8PROC_BOUNDCLASS_V || next == UTF8PROC_BOUNDCLASS_LV ||
         next == UTF8PROC_BOUNDCLASS_LVT)) {
      return false;
    }
    if ((prev_ == UTF8PROC_BOUNDCLASS_LV || prev_ == UTF8PROC_BOUNDCLASS_V) &&
        (next == UTF8PROC_BOUNDCLASS_V || next == UTF8PROC_BOUNDCLASS_T)) {
      return false;
    }
    if ((prev_ == UTF8PROC_BOUNDCLASS_LVT || prev_ == UTF8PROC_BOUNDCLASS_T) && next == UTF8PROC_BOUNDCLASS_T) {
      return false;
    }
    if (next == UTF8PROC_BOUNDCLASS_EXTEND || next == UTF8PROC_BOUNDCLASS_ZWJ ||
        next == UTF8PROC_BOUNDCLASS_SPACINGMARK || next == UTF8PROC_BOUNDCLASS_E_MODIFIER) {
      return false;
    }
    if (prev_ == UTF8PROC_BOUNDCLASS_PREPEND) return false;
    if (pictographZwj_ && isPictograph(next)) return false;
    if (prev_ == UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR && next == UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR &&
        regionalIndicators_ % 2 == 1) {
      return false;
    }
    return true;
  }

  void advance(int next) {
    regionalIndicators_ = next == UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR ? regionalIndicators_ + 1 : 0;
    // Tracks "pictograph Extend* ZWJ", after which a pictograph joins on.
    if (isPictograph(next)) {
      inPictograph_ = true, pictographZwj_ = false;
    } else if (inPictograph_ && next == UTF8PROC_BOUNDCLASS_EXTEND) {
      pictographZwj_ = false;
    } else if (inPictograph_ && next == UTF8PROC_BOUNDCLASS_ZWJ) {
      inPictograph_ = false, pictographZwj_ = true;
    } else {
      inPictograph_ = false, pictographZwj_ = false;
    }
    prev_ = next;
  }

  static bool isControl(int c) {
    return c == UTF8PROC_BOUNDCLASS_CR || c == UTF8PROC_BOUNDCLASS_LF || c == UTF8PROC_BOUNDCLASS_CONTROL;
  }
  static bool isPictograph(int c) {
    return c == UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC || c == UTF8PROC_BOUNDCLASS_E_BASE ||
           c == UTF8PROC_BOUNDCLASS_E_BASE_GAZ || c == UTF8PROC_BOUNDCLASS_GLUE_AFTER_ZWJ;
  }

  int prev_ = UTF8PROC_BOUNDCLASS_START;
  int regionalIndicators_ = 0;  // consecutive regional indicators up to prev_
  bool inPictograph_ = false;   // prev_ ends "pictograph Extend*"
  bool pictographZwj_ = false;  // prev_ ends "pictograph Extend* ZWJ"
};

}  // namespace

inline Segmenter::CodePoint Segmenter::codePointAt(std::size_t pos) {
  if (pos == lookaheadAt_) return lookahead_;
  const Decoded d = decodeUtf8(text_, pos);
  const char32_t cp = d.codePoint;
  if (cp < 0x80) {
    if (cp == '\r') return {cp, d.length, UTF8PROC_BOUNDCLASS_CR, 0};
    if (cp == '\n') return {cp, d.length, UTF8PROC_BOUNDCLASS_LF, 0};
    if (cp < 0x20 || cp == 0x7F) return {cp, d.length, UTF8PROC_BOUNDCLASS_CONTROL, 0};
    return {cp, d.length, UTF8PROC_BOUNDCLASS_OTHER, 1};
  }
  const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(cp));
  return {cp, d.length, static_cast<int>(p->boundclass), p->charwidth > 2 ? 2 : static_cast<int>(p->charwidth)};
}

bool Segmenter::nextCluster(Segment& out) {
  const std::size_t n = text_.size();
  const std::size_t start = pos_;
  const CodePoint first = codePointAt(pos_);
  pos_ += first.length;
  ClusterBreaker breaker(first.boundClass);
  int widest = first.width;
  bool emojiPresentation = false;
  int regionalIndicators = first.boundClass == UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR ? 1 : 0;
  while (pos_ < n && text_[pos_] != kEsc) {
    const CodePoint next = codePointAt(pos_);
    if (breaker.breaksBefore(next.boundClass)) {
      lookaheadAt_ = pos_, lookahead_ = next;
      break;
    }
    pos_ += next.length;
    if (next.width > widest) widest = next.width;
    emojiPresentation = emojiPresentation || next.value == kVariationSelector16;
    regionalIndicators += next.boundClass == UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR ? 1 : 0;
  }
  if (emojiPresentation || regionalIndicators >= 2) widest = 2;
  out = {text_.substr(start, pos_ - start), widest, false};
  return true;
}

}  // namespace ozmira::text
