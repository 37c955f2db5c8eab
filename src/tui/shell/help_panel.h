#pragma once

// The help panel: the main slash commands and the main screen's mouse and
// key bindings, in one column when the panel is tall enough, else two.

#include <array>
#include <string>
#include <string_view>

namespace ozmira::tui {

class Model;

struct helpCommand {
  std::string_view command;
  std::string_view description;
};

// The commands the panel lists, in order; the left column of the two-column
// layout holds the first ten.
extern const std::array<helpCommand, 20> helpCommandTable;

// One cell exactly `width` cells wide: the command bold in the accent colour
// in a column of clamp(width/3, 9, 13) cells, then the muted description.
std::string compactCommandLine(std::string_view command, std::string_view description, int width);

// The whole screen with the help panel in the default panel rectangle.
std::string helpModalView(const Model& m);

}  // namespace ozmira::tui
