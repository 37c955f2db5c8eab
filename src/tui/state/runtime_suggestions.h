#pragma once

// The palette's rows for "/runtime": its sub-commands. The runtimes panel's
// command defines them; the palette only shows them.

#include <string_view>
#include <vector>

#include "tui/state/command_completion.h"

namespace ozmira::tui {

// All seven rows for a blank query, else those whose label or description
// holds it (both lower-cased), in their fixed order.
std::vector<commandCompletion> runtimeCommandSuggestions(std::string_view query);

}  // namespace ozmira::tui
