#pragma once

// Putting blocks of text side by side, one under another, and in a box.
//
//   joinHorizontal({sidebar, divider, timeline})
//   joinVertical(Align::Center, {title, body})
//   place(screenWidth, screenHeight, panel)
//
// Blocks are texts of one or more lines ('\n'); every result is a
// rectangle: each line padded with blanks to the result's width.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "text/style.h"

namespace ozmira::text {

// Blocks left to right, their tops aligned; a block shorter than the
// tallest is filled with blank lines of its own width.
std::string joinHorizontal(std::initializer_list<std::string_view> blocks);
std::string joinHorizontal(const std::vector<std::string>& blocks);

// Blocks top to bottom, each aligned in the width of the widest.
std::string joinVertical(Align align, std::initializer_list<std::string_view> blocks);
std::string joinVertical(Align align, const std::vector<std::string>& blocks);

// `block` centred in a box of width x height blank cells (an odd remainder
// leaves the extra blank on the right and at the bottom). A block wider or
// taller than the box starts at its left or top edge and is not cut.
// Box sizes are clamped to 0..kMaxDimension.
std::string place(int width, int height, std::string_view block);

}  // namespace ozmira::text
