/*
 * Recognises a fence opener and finds where its block ends. Both the end alone and the collected
 * body rest on the one scan in markdownFenceEnd, so they agree on the closing line. The scan must
 * start after the opener, which would otherwise close its own block.
 */
#include "tui/timeline/markdown_fence.h"

#include <algorithm>

#include "base/format.h"
#include "tui/kit/display_text.h"

namespace ozmira::tui {

std::string_view withoutTrailingBlanks(std::string_view line) {
  // On a blank line the search gives npos, and npos + 1 wraps to 0: an empty view.
  return line.substr(0, line.find_last_not_of(" \t") + 1);
}

std::optional<markdownFence> markdownFenceMarker(std::string_view trimmed) {
  std::string marker;
  if (trimmed.starts_with("```")) {
    marker = "```";
  } else if (trimmed.starts_with("~~~")) {
    marker = "~~~";
  } else {
    return std::nullopt;
  }
  std::string_view language = trimmed.substr(3);
  // A rest of nothing but marker characters, as in ~~~~~~, gives npos; min turns that into the
  // full length, leaving an empty language.
  language.remove_prefix(std::min(language.find_first_not_of("`~"), language.size()));
  return markdownFence{std::move(marker), std::string(base::trimSpace(language))};
}

std::size_t markdownFenceEnd(const std::vector<std::string_view>& lines, std::size_t start, std::string_view marker) {
  for (std::size_t i = start; i < lines.size(); ++i) {
    if (base::trimSpace(lines[i]).starts_with(marker)) return i + 1;
  }
  return lines.size();
}

markdownFenceBody collectMarkdownFence(const std::vector<std::string_view>& lines, std::size_t start,
                                       std::string_view marker) {
  markdownFenceBody body;
  body.next = markdownFenceEnd(lines, start, marker);
  // The line before `next` closed the fence, unless the body ran to the end.
  const bool closed = body.next > start && base::trimSpace(lines[body.next - 1]).starts_with(marker);
  // An opener on the last line makes next equal to start, and nothing is copied.
  for (std::size_t i = start; i < (closed ? body.next - 1 : body.next); ++i) {
    body.lines.push_back(expandTabs(withoutTrailingBlanks(lines[i])));
  }
  return body;
}

}  // namespace ozmira::tui
