#pragma once

// The argument of "/update": which action the version panel is opened for.

#include <optional>
#include <string>
#include <string_view>

namespace ozmira::tui {

// "check" for no argument and for "check" or "status"; "apply" for "apply",
// "install" or "upgrade" (any case, blanks around ignored); none for
// anything else, two words included.
std::optional<std::string> parseUpdateArgument(std::string_view argument);

}  // namespace ozmira::tui
