#include "tui/timeline/markdown_wrap.h"

#include <algorithm>

#include "base/format.h"
#include "text/escape.h"
#include "text/lines.h"
#include "text/repeat.h"
#include "text/style.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/kit/display_text.h"

namespace ozmira::tui {

std::vector<std::string> markdownWrapLine(std::string_view s, int width) {
  if (base::trimSpace(text::strip(s)).empty()) return {""};
  const int w = std::max(width, 8);
  std::string expanded = expandTabs(s);
  // A line that fits is its own wrap: it only needs its padding.
  if (expanded.find('\n') == std::string::npos) {
    const int cells = text::stringWidth(expanded);
    if (cells <= w) {
      expanded.append(static_cast<std::size_t>(w - cells), ' ');
      return {std::move(expanded)};
    }
  }
  const std::string rendered = text::Style().width(w).maxWidth(w).render(expanded);
  std::vector<std::string> lines;
  for (std::string_view line : text::splitLines(rendered)) lines.emplace_back(line);
  return lines;
}

std::string markdownFitWrappedLine(std::string_view wrapped, int width) {
  // As the width style lays out each line it wraps: cut to the width, then
  // padded to it.
  const int w = std::max(width, 8);
  std::string line = text::truncate(wrapped, w);
  line.append(text::blanks(w - text::stringWidth(line)));
  return text::truncate(line, w);
}

}  // namespace ozmira::tui
