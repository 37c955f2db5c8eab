#include "tui/timeline/code_block.h"

#include <algorithm>

#include "base/format.h"
#include "text/escape.h"
#include "text/lines.h"
#include "text/repeat.h"
#include "text/style.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"
#include "tui/kit/palette.h"
#include "tui/timeline/highlight_cache.h"

namespace ozmira::tui {

std::vector<std::string> renderMarkdownCodeBlock(const std::vector<std::string>& body, std::string_view language,
                                                 int w) {
  w = std::max(w, 8);
  const int inner = std::max(w - 4, 4);
  const text::Style border = text::Style().foreground(colorBorder);
  const text::Style labelStyle = text::Style().bold(true).foreground(colorPurple);

  // The top edge needs "╭─ ", the label, " " and "╮": at most w - 5 cells
  // of label, which only the narrowest box makes smaller than inner - 4.
  const std::string label = base::toLower(firstNonEmpty({language, "code"}));
  const int labelRoom = std::min(std::max(inner - 4, 4), w - 5);
  const std::string head = border.render("╭─ ") + labelStyle.render(clip(label, labelRoom));
  const int fill = std::max(w - text::stringWidth(text::strip(head)) - 2, 0);

  std::vector<std::string> lines;
  lines.push_back(head + border.render(" " + text::repeat("─", fill) + "╮"));
  const std::string left = border.render("│ "), right = border.render(" │");
  for (const std::string& code : *highlightMarkdownCode(text::joinLines(body), language)) {
    const std::string cut = text::truncate(code, inner, "...");
    const int pad = std::max(inner - text::stringWidth(cut), 0);
    lines.push_back(left + cut + std::string(static_cast<std::size_t>(pad), ' ') + right);
  }
  lines.push_back(border.render("╰" + text::repeat("─", std::max(w - 2, 1)) + "╯"));
  return lines;
}

}  // namespace ozmira::tui
