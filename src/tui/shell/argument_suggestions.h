#pragma once

// The argument rows of "/copy", "/update" and "/resume". Each takes the
// query trimmed and lower-cased and keeps the rows whose match text holds
// it (all of them for an empty query).

#include <string_view>
#include <vector>

#include "tui/state/command_completion.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The latest response and the latest code block.
std::vector<commandCompletion> copyArgumentSuggestions(std::string_view query);

// An update check and an update apply.
std::vector<commandCompletion> updateArgumentSuggestions(std::string_view query);

// The resumable chains, in the runtime's order, matched on label, chain id
// and session id.
std::vector<commandCompletion> resumeArgumentSuggestions(const Model& m, std::string_view query);

}  // namespace ozmira::tui
