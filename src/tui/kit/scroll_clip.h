#pragma once

// The marquee: a title too wide for its room, fitted at a scroll offset.

#include <string>
#include <string_view>

namespace ozmira::tui {

// The text fitted into `width` cells. A text that fits is returned as it is;
// with offset 0 or less a wider one is clipped with "..."; with a positive
// offset the loop text + "  ·  " is shown from cell (offset mod its width),
// wrapping around, exactly `width` cells. Styling escapes survive the cut.
// Empty for width <= 0.
std::string scrollClip(std::string_view text, int width, int offset);

}  // namespace ozmira::tui
