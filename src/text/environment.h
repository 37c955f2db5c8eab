#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/color.h"

namespace ozmira::text {

// The EnvLookup of this process's environment.
std::optional<std::string> processEnvironment(std::string_view name);

}  // namespace ozmira::text
