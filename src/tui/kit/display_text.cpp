#include "tui/kit/display_text.h"

#include "text/escape.h"
#include "text/truncate.h"
#include "text/utf8.h"
#include "text/width.h"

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

bool drawable(char32_t cp) {
  if (cp == '\n' || cp == '\t') return true;
  if (cp < 0x20 || cp == 0x7F) return false;
  return cp < 0x80 || cp > 0x9F;
}

}  // namespace

std::string sanitizeDisplayText(std::string_view text) {
  if (text.empty()) return {};
  const std::string stripped = text::strip(normaliseLineBreaks(text));
  std::string out;
  out.reserve(stripped.size());
  std::size_t pos = 0;
  while (pos < stripped.size()) {
    const text::Decoded d = text::decodeUtf8(stripped, pos);
    if (d.codePoint == text::kReplacementCharacter) {
      out.append("\uFFFD");
    } else if (drawable(d.codePoint)) {
      out.append(stripped, pos, static_cast<std::size_t>(d.length));
    }
    pos += static_cast<std::size_t>(d.length);
  }
  return out;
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

std::string clip(std::string_view text, int width) {
  if (width <= 0) return {};
  const std::string safe = expandTabs(sanitizeDisplayText(text));
  if (text::stringWidth(safe) <= width) return safe;
  return text::truncate(safe, width, width > 3 ? "..." : "");
}

}  // namespace ozmira::tui
