/*
 * Draws highlighted code inside a rounded box whose lines share one width in terminal cells.
 * markdownCodeFrame settles the box's measurements and its coloured side edges when it is built,
 * then hands out the top edge, rows and bottom edge as separate strings. renderMarkdownCodeBlock
 * joins the body, has it highlighted as one text, so that a construct may span lines, and wraps
 * each resulting line in a row.
 */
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
namespace {

text::Style borderStyle() { return text::Style().foreground(colorBorder); }

}  // namespace

std::vector<std::string> renderMarkdownCodeBlock(const std::vector<std::string>& body, std::string_view language,
                                                 int w) {
  const markdownCodeFrame frame(w);
  std::vector<std::string> lines;
  lines.push_back(frame.top(language));
  for (const std::string& code : *highlightMarkdownCode(text::joinLines(body), language)) {
    lines.push_back(frame.row(code));
  }
  lines.push_back(frame.bottom());
  return lines;
}

// A row is two cells of left edge, inner_ cells of code and two of right edge, so a width of 20
// leaves 16 for code. inner_ is computed from w_ and relies on w_ being declared before it.
markdownCodeFrame::markdownCodeFrame(int w)
    : w_(std::max(w, 8)),
      inner_(std::max(w_ - 4, 4)),
      left_(borderStyle().render("│ ")),
      right_(borderStyle().render(" │")) {}

std::string markdownCodeFrame::top(std::string_view language) const {
  const text::Style labelStyle = text::Style().bold(true).foreground(colorPurple);
  // The top edge needs "╭─ ", the label, " " and "╮": at most w - 5 cells
  // of label, which only the narrowest box makes smaller than inner - 4.
  const std::string label = base::toLower(firstNonEmpty({language, "code"}));
  // At width 20 the label gets 12 cells; at width 8 the floor of 4 is cut to 3 by w_ - 5.
  const int labelRoom = std::min(std::max(inner_ - 4, 4), w_ - 5);
  const std::string head = borderStyle().render("╭─ ") + labelStyle.render(clip(label, labelRoom));
  // The 2 is the blank after the label and the corner: at width 20 "python" makes a head of 9
  // cells, which leaves 9 to fill.
  const int fill = std::max(w_ - text::stringWidth(text::strip(head)) - 2, 0);
  return head + borderStyle().render(" " + text::repeat("─", fill) + "╮");
}

std::string markdownCodeFrame::row(std::string_view highlighted) const {
  const std::string cut = text::truncate(highlighted, inner_, "...");
  // A cut line can still need padding, since a two-cell character that doesn't fit leaves one cell
  // over.
  const int pad = std::max(inner_ - text::stringWidth(cut), 0);
  return left_ + cut + std::string(static_cast<std::size_t>(pad), ' ') + right_;
}

std::string markdownCodeFrame::bottom() const {
  return borderStyle().render("╰" + text::repeat("─", std::max(w_ - 2, 1)) + "╯");
}

}  // namespace ozmira::tui
