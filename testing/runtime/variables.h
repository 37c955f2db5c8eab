#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/socket.h"

namespace ozmira::testruntime {

// A scenario written once for folders known only when it runs (the demo's
// project folder, say): every "${name}" inside a text of the document, keys
// left alone, becomes the variable's value. A "${name}" without a value is
// an error, so a scenario never runs with a placeholder left in it.
Expected<nlohmann::json> expandVariables(const nlohmann::json& document,
                                         const std::map<std::string, std::string>& variables);

}  // namespace ozmira::testruntime
