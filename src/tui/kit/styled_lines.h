#pragma once

// Two-column lines of the panels: a fixed-width label or command, then text.

#include <string>
#include <string_view>

namespace ozmira::tui {

// The label in dimStyle in a column of 11 cells, then the value clipped to
// max(width - 11, 4) cells in textStyle.
std::string fieldLine(std::string_view label, std::string_view value, int width);

// The command bold in colorAccent in a column of 14 cells, then the
// description in mutedStyle.
std::string commandLine(std::string_view command, std::string_view description);

}  // namespace ozmira::tui
