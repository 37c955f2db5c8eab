/*
 * Turns one text into a list without empty entries. Lines are cut at LF and then pass through the
 * same trimming filter as ready-made lists. Shell words come from a single pass over code points
 * that carries an open quote and a pending backslash as its state.
 */
#include "tui/kit/text_lists.h"

#include "base/format.h"
#include "text/utf8.h"

namespace ozmira::tui {
namespace {

// White space by the Unicode definition (the Z categories and the ASCII
// and Latin-1 controls that count as space).
bool isUnicodeSpace(char32_t c) {
  switch (c) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

std::vector<std::string> compactStrings(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& text : texts) {
    const std::string_view trimmed = base::trimSpace(text);
    if (!trimmed.empty()) out.emplace_back(trimmed);
  }
  return out;
}

std::vector<std::string> compactLines(std::string_view text) {
  std::vector<std::string> lines;
  while (true) {
    const size_t end = text.find('\n');
    // Without a further LF, end is npos and substr takes the whole remainder, so an unterminated
    // last line is kept.
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return compactStrings(lines);
}

std::optional<std::vector<std::string>> splitShellWords(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  char quote = 0;
  bool escaped = false;
  for (size_t pos = 0; pos < text.size();) {
    const text::Decoded decoded = text::decodeUtf8(text, pos);
    // The source bytes are appended, not the code point, so multi-byte characters need no
    // re-encoding.
    const std::string_view character = text.substr(pos, decoded.length);
    const char32_t c = decoded.codePoint;
    pos += decoded.length;
    // This is tested first, so an escaped quote, blank or backslash loses its special meaning.
    if (escaped) {
      current += character;
      escaped = false;
    } else if (c == '\\' && quote != '\'') {
      escaped = true;
    } else if (quote != 0) {
      if (c == static_cast<char32_t>(quote)) {
        quote = 0;
      } else {
        current += character;
      }
    } else if (c == '\'' || c == '"') {
      quote = static_cast<char>(c);
    } else if (isUnicodeSpace(c)) {
      if (!current.empty()) words.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next word.
      current.clear();
    } else {
      current += character;
    }
  }
  if (escaped || quote != 0) return std::nullopt;
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

}  // namespace ozmira::tui
