#pragma once

// The management API token as a row of the settings panel: a synthetic,
// secret field in the "security" module. The token itself never enters the
// row: its value is "***" or empty.

#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.h"
#include "tui/state/model.h"

namespace ozmira::tui {

inline constexpr std::string_view kAuthTokenKey = "security.api_auth_token";

// "SET · <preview>" or "SET" when configured, else "EMPTY · required" or
// "EMPTY".
std::string authTokenStatusLabel(const protocol::AuthTokenStatus& status);

// Whether a token exists as far as the client knows: the runtime says so,
// or a revealed or attach token is held.
bool authTokenConfigured(const Model& m);

// settingsModules with the token row placed into the first module named
// "security" (any case), or into a "security" module appended last; the
// held list is not changed. Never empty.
std::vector<protocol::ConfigModule> settingsModulesWithAuthToken(const Model& m);

}  // namespace ozmira::tui
