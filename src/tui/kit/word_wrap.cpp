/*
 * Lays words out greedily on lines measured in cells. wrapText cleans its input, takes words from
 * splitWords, breaks over-wide ones with splitDisplayWidth and collects lines until the limit
 * refuses one. It then stops and returns the collected lines through ellipsizeLastLine.
 */
#include "tui/kit/word_wrap.h"

#include "base/format.h"
#include "text/utf8.h"
#include "text/width.h"
#include "tui/kit/display_text.h"

namespace ozmira::tui {
namespace {

// Bytes of the white-space character at text[pos], or 0 when it is none.
// White space is what trimSpace removes, so both agree on Unicode's set.
std::size_t spaceLength(std::string_view text, std::size_t pos) {
  const auto length = static_cast<std::size_t>(text::decodeUtf8(text, pos).length);
  return base::trimSpace(text.substr(pos, length)).empty() ? length : 0;
}

std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0, start = 0;
  while (pos < text.size()) {
    const std::size_t space = spaceLength(text, pos);
    if (space == 0) {
      pos += static_cast<std::size_t>(text::decodeUtf8(text, pos).length);
      continue;
    }
    // On the second blank of a run pos equals start, so no empty word is stored.
    if (pos > start) words.push_back(text.substr(start, pos - start));
    pos += space;
    start = pos;
  }
  if (pos > start) words.push_back(text.substr(start, pos - start));
  return words;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out.append(lines[i]);
  }
  return out;
}

}  // namespace

std::pair<std::string, std::string> splitDisplayWidth(std::string_view text, int width) {
  if (width <= 0 || text.empty()) return {std::string(), std::string(text)};
  std::size_t pos = 0;
  int used = 0;
  while (pos < text.size()) {
    const text::Decoded d = text::decodeUtf8(text, pos);
    const int cells = text::runeWidth(d.codePoint);
    // The check precedes the advance, so a wide character that would overrun goes whole to the
    // rest: 日本語 at 3 splits into 日 and 本語.
    if (used + cells > width) break;
    used += cells;
    pos += static_cast<std::size_t>(d.length);
  }
  return {std::string(text.substr(0, pos)), std::string(text.substr(pos))};
}

std::string ellipsizeLastLine(const std::vector<std::string>& lines, int width) {
  if (lines.empty()) return {};
  std::vector<std::string> out = lines;
  // Lines built by wrapText already fit, so for them this adds no dots even when words were
  // dropped.
  out.back() = clip(out.back(), width);
  return joinLines(out);
}

std::string wrapText(std::string_view text, int width, int maxLines) {
  const std::string safe = sanitizeDisplayText(text);
  // The words are views into safe, which therefore has to live until the loop ends.
  const std::string_view trimmed = base::trimSpace(safe);
  if (trimmed.empty() || width <= 0 || maxLines <= 0) return {};

  std::vector<std::string> lines;
  // Appends a finished line; false when the lines are already full.
  const auto finish = [&](std::string line) {
    if (static_cast<int>(lines.size()) >= maxLines) return false;
    lines.push_back(std::move(line));
    return true;
  };

  std::string current;
  for (std::string_view wordView : splitWords(trimmed)) {
    std::string word(wordView);
    while (text::stringWidth(word) > width) {
      // Pending text is finished first, so an over-wide word starts on a fresh line.
      if (!current.empty()) {
        if (!finish(std::move(current))) return ellipsizeLastLine(lines, width);
        current.clear();
      }
      auto [head, rest] = splitDisplayWidth(word, width);
      // An empty head means the first character alone is wider than the line. Going on would only
      // add empty lines until the limit.
      if (head.empty()) return ellipsizeLastLine(lines, width);
      if (!finish(std::move(head))) return ellipsizeLastLine(lines, width);
      // The last piece that fits leaves the loop as an ordinary word, and following words can join
      // its line.
      word = std::move(rest);
    }
    if (word.empty()) continue;
    std::string candidate = current.empty() ? word : current + " " + word;
    if (text::stringWidth(candidate) > width) {
      // Here current is not empty, because a word alone has already passed the width check above.
      if (!finish(std::move(current))) return ellipsizeLastLine(lines, width);
      current = std::move(word);
    } else {
      current = std::move(candidate);
    }
  }
  if (!current.empty() && !finish(std::move(current))) return ellipsizeLastLine(lines, width);
  return joinLines(lines);
}

}  // namespace ozmira::tui
