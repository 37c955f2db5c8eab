#include "tui/kit/display_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/format.h"
#include "text/escape.h"
#include "text/truncate.h"
#include "text/utf8.h"

namespace ozmira::tui {
namespace {

// Line breaks in any form as LF.
std::string normaliseLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
      continue;
    }
    out.push_back('\n');
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

// The bidirectional embeddings, overrides and isolates: the terminal would
// reorder what is drawn around them. Right-to-left letters need none.
bool bidiControl(char32_t cp) { return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069); }

bool drawable(char32_t cp) {
  if (cp == '\n' || cp == '\t') return true;
  if (cp < 0x20 || cp == 0x7F) return false;
  if (bidiControl(cp)) return false;
  return cp < 0x80 || cp > 0x9F;
}

// LF (CR has become LF by then), VT, FF, NEL and the line and paragraph
// separators.
bool verticalSpace(char32_t cp) {
  return cp == '\n' || cp == 0x0B || cp == 0x0C || cp == 0x85 || cp == 0x2028 || cp == 0x2029;
}

enum class lineBreaks { kept, blanked };

// Printable ASCII and tabs, which sanitising keeps as they are.
constexpr std::array<unsigned char, 256> kAsTheyAre = [] {
  std::array<unsigned char, 256> bytes{};
  for (int c = 0x20; c < 0x7F; ++c) bytes[static_cast<std::size_t>(c)] = 1;
  bytes['\t'] = 1;
  return bytes;
}();

bool asItIs(char c) { return kAsTheyAre[static_cast<unsigned char>(c)] != 0; }

// Sixteen bytes, tested at once.
using byteLanes = unsigned char __attribute__((vector_size(16)));

// Whether all `lanes` times 16 bytes at p are kept as they are (printable
// ASCII, tabs, and line feeds where they are kept), tested without a branch
// per lane.
template <int lanes>
bool allAsTheyAre(const char* p, lineBreaks breaks) {
  // As signed bytes, everything from 0x80 up is negative: one comparison
  // leaves printable ASCII and DEL.
  using signedLanes = signed char __attribute__((vector_size(16)));
  signedLanes all = ~signedLanes{};
  for (int i = 0; i < lanes; ++i) {
    signedLanes bytes;
    std::memcpy(&bytes, p + 16 * i, sizeof bytes);
    signedLanes kept = ((bytes > 0x1F) & (bytes != 0x7F)) | (bytes == '\t');
    if (breaks == lineBreaks::kept) kept |= bytes == '\n';
    all &= kept;
  }
  uint64_t halves[2];
  std::memcpy(halves, &all, sizeof halves);
  return (halves[0] & halves[1]) == ~uint64_t{0};
}

// Where the run of bytes from `pos` that pass as they are ends.
std::size_t endOfKeptRun(std::string_view text, std::size_t pos, lineBreaks breaks) {
  while (pos < text.size()) {
    if (pos + 64 <= text.size() && allAsTheyAre<4>(text.data() + pos, breaks)) {
      pos += 64;
    } else if (pos + 16 <= text.size() && allAsTheyAre<1>(text.data() + pos, breaks)) {
      pos += 16;
    } else if (asItIs(text[pos]) || (text[pos] == '\n' && breaks == lineBreaks::kept)) {
      ++pos;
    } else {
      break;
    }
  }
  return pos;
}

// One pass over the characters, so that nothing removed brings bytes
// before and after it together into a sequence or a character.
std::string sanitize(std::string_view text, lineBreaks breaks) {
  if (text.empty()) return {};
  const std::string normalised = text.find('\r') == std::string_view::npos ? std::string() : normaliseLineBreaks(text);
  const std::string_view normal = normalised.empty() ? text : std::string_view(normalised);
  std::string out;
  out.reserve(normal.size());
  std::size_t pos = 0;
  while (pos < normal.size()) {
    // A run of bytes that pass as they are is copied at once.
    const std::size_t end = endOfKeptRun(normal, pos, breaks);
    if (end > pos) {
      out.append(normal, pos, end - pos);
      pos = end;
      continue;
    }
    // An escape sequence goes whole, in its 7-bit form or its 8-bit one
    // (U+009B "31m"), parameters and all.
    if (text::escapeStartsAt(normal, pos)) {
      pos += text::escapeLength(normal, pos);
      continue;
    }
    const text::Decoded d = text::decodeUtf8(normal, pos);
    if (d.codePoint == text::kReplacementCharacter) {
      out.append("\uFFFD");
    } else if (breaks == lineBreaks::blanked && verticalSpace(d.codePoint)) {
      out.push_back(' ');
    } else if (drawable(d.codePoint)) {
      out.append(normal, pos, static_cast<std::size_t>(d.length));
    }
    pos += static_cast<std::size_t>(d.length);
  }
  return out;
}

}  // namespace

std::string sanitizeDisplayText(std::string_view text) { return sanitize(text, lineBreaks::kept); }

bool displayTextIsClean(std::string_view text) {
  return displayTextCleanUntil(text, 0, text.size()) != std::string_view::npos;
}

std::size_t displayTextCleanUntil(std::string_view text, std::size_t pos, std::size_t until) {
  // A CR, which sanitising turns into a line break, is no drawable
  // character: the walk stops at it.
  const std::string_view stretch = text.substr(0, std::min(until, text.size()));
  while ((pos = endOfKeptRun(stretch, pos, lineBreaks::kept)) < stretch.size()) {
    if (text::escapeStartsAt(text, pos)) return std::string_view::npos;
    const text::Decoded d = text::decodeUtf8(text, pos);
    const auto length = static_cast<std::size_t>(d.length);
    // A byte that starts no character becomes U+FFFD; U+FFFD itself stays.
    if (d.codePoint == text::kReplacementCharacter && text.substr(pos, length) != "\uFFFD") {
      return std::string_view::npos;
    }
    if (!drawable(d.codePoint)) return std::string_view::npos;
    pos += length;
  }
  return pos;
}

std::string sanitizeLabelText(std::string_view text) {
  if (text.size() > kLabelBytes) {
    // Not inside a character: back to its first byte (at most 3 back).
    size_t end = kLabelBytes;
    while (end > kLabelBytes - 3 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text = text.substr(0, end);
  }
  std::string label = sanitize(text, lineBreaks::blanked);
  // A character takes at most as many cells as bytes: only a longer label
  // can need the cut, made in one pass.
  if (label.size() > static_cast<size_t>(kLabelCells)) label = text::cut(label, 0, kLabelCells);
  return label;
}

std::string expandTabs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\t') {
      out.append(static_cast<std::size_t>(kTabCells), ' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool blankDisplayText(std::string_view text) {
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    // Only blanks come before it, so no escape sequence can take it away.
    if (c > ' ' && c < '\x7f') return false;
    break;
  }
  return base::trimSpace(sanitizeDisplayText(text)).empty();
}

std::string clip(std::string_view text, int width) {
  if (width <= 0) return {};
  return clipSanitized(sanitizeDisplayText(text), width);
}

std::string clipSanitized(std::string_view safe, int width) {
  if (width <= 0) return {};
  // truncate returns a text that fits unchanged.
  return text::truncate(expandTabs(safe), width, width > 3 ? "..." : "");
}

}  // namespace ozmira::tui
