/*
 * Builds list rows in two stages: the plain functions fit text, prefix and badge into cells, and
 * the selected ones pass that row through styledRow, which fixes its width and colours it. Widths
 * are counted in terminal cells, not bytes. Widths below 1 and negative offsets are raised before
 * the text is fitted, so the text gets at least one cell.
 */
#include "tui/kit/list_rows.h"

#include <algorithm>

#include "text/style.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/kit/scroll_clip.h"
#include "tui/kit/text_fit.h"

namespace ozmira::tui {
namespace {

std::string styledRow(const std::string& row, int width, bool selected) {
  // Padding comes before styling, so the selection background covers the blanks too. The cut
  // matters when a prefix or badge alone is wider than the row.
  const std::string fitted = padRight(text::truncate(row, width), width);
  const text::Style style = selected ? text::Style().bold(true).foreground(colorText).background(colorSelectionBackground)
                                     : text::Style().foreground(colorMuted);
  return style.render(fitted);
}

}  // namespace

std::string rowWithBadge(std::string_view text, std::string_view badge, int width, int offset) {
  width = std::max(width, 1);
  offset = std::max(offset, 0);
  if (badge.empty()) return scrollClip(text, width, offset);
  // For width 20 and a 5-cell badge, 14 cells remain for the text.
  const int room = std::max(width - text::stringWidth(badge) - 1, 1);
  return padRight(scrollClip(text, room, offset), room) + " " + std::string(badge);
}

std::string rowWithBadgeParts(std::string_view prefix, std::string_view text, std::string_view badge, int width,
                              int offset) {
  offset = std::max(offset, 0);
  const int badgeCells = badge.empty() ? 0 : text::stringWidth(badge) + 1;
  const int room = std::max(std::max(width, 1) - text::stringWidth(prefix) - badgeCells, 1);
  // The text is padded even without a badge, unlike in rowWithBadge.
  std::string row = std::string(prefix) + padRight(scrollClip(text, room, offset), room);
  if (!badge.empty()) row += " " + std::string(badge);
  return row;
}

std::string selectedRowWithBadge(std::string_view text, std::string_view badge, int width, bool selected,
                                 int offset) {
  width = std::max(width, 1);
  return styledRow(rowWithBadge(text, badge, width, selected ? offset : 0), width, selected);
}

std::string selectedRowWithBadgeParts(std::string_view prefix, std::string_view text, std::string_view badge,
                                      int width, bool selected, int offset) {
  width = std::max(width, 1);
  return styledRow(rowWithBadgeParts(prefix, text, badge, width, selected ? offset : 0), width, selected);
}

std::string selectedRow(std::string_view text, int width, bool selected) {
  return selectedRowWithBadge(text, "", width, selected, 0);
}

}  // namespace ozmira::tui
