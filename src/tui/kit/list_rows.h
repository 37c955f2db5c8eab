#pragma once

// Rows of the scrolling lists: a text fitted into the row, an optional fixed
// prefix and a badge flush right, and the selection style. `offset` is the
// marquee offset of scrollClip (0 shows the start of the text).

#include <string>
#include <string_view>

namespace ozmira::tui {

// The text in the row, and with a badge: the text fitted into
// max(width - badge - 1, 1) cells, one blank, the badge. Unstyled.
std::string rowWithBadge(std::string_view text, std::string_view badge, int width, int offset = 0);

// The same after a prefix that is never scrolled or cut.
std::string rowWithBadgeParts(std::string_view prefix, std::string_view text, std::string_view badge, int width,
                              int offset = 0);

// The row cut and padded to exactly `width` cells, in colorMuted; when
// selected bold colorText on colorSelectionBackground across the row. The
// offset applies to a selected row only.
std::string selectedRowWithBadge(std::string_view text, std::string_view badge, int width, bool selected,
                                 int offset = 0);
std::string selectedRowWithBadgeParts(std::string_view prefix, std::string_view text, std::string_view badge,
                                      int width, bool selected, int offset = 0);

// selectedRowWithBadge without a badge, offset 0.
std::string selectedRow(std::string_view text, int width, bool selected);

}  // namespace ozmira::tui
