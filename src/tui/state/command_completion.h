#pragma once

// One row of the command palette. The shell builds most of them; the
// runtime and settings commands' argument rows come from their own panels.

#include <string>
#include <vector>

namespace ozmira::tui {

struct commandCompletion {
  std::string Value;        // the whole composer text that completing the row leaves
  std::string Execute;      // the slash command that running the row submits
  std::string Label;        // left column
  std::string Description;  // right column

  bool operator==(const commandCompletion&) const = default;
};

// Rows made once for the argument typed in a working directory, kept while
// both stay the same: every frame and key reads them without making them.
struct completionRows {
  std::string argument;
  std::string cwd;
  std::vector<commandCompletion> rows;
};

}  // namespace ozmira::tui
