#pragma once

// What the shell reads of the settings panel, which defines it: the
// argument rows of "/settings", "/setting" and "/config".

#include <string_view>
#include <vector>

#include "tui/state/command_completion.h"

namespace ozmira::tui {

class Model;

// One row per setting ("/setting <key>"), hidden keys included, in module
// and field order; with a query (trimmed, lower-cased) only the fields
// whose key, title, description, module name and title hold it; at most 24.
std::vector<commandCompletion> settingArgumentSuggestions(const Model& m, std::string_view query);

}  // namespace ozmira::tui
