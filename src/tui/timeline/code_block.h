#pragma once

// A fenced code block drawn as a rounded box with its language in the top
// edge and its code highlighted inside.

#include <string>
#include <string_view>
#include <vector>

namespace ozmira::tui {

// The box's lines, each exactly w cells (w below 8 counts as 8):
//   ╭─ python ─────╮
//   │ print(1)     │
//   ╰──────────────╯
// The label is the tag in lower case ("code" for a blank tag), clipped to
// the room the top edge has; code lines wider than the box are cut with
// "..."; blank code gives one empty row.
std::vector<std::string> renderMarkdownCodeBlock(const std::vector<std::string>& body, std::string_view language,
                                                 int w);

}  // namespace ozmira::tui
