#pragma once

// The management API token as a row of the settings panel: a synthetic,
// secret field in the "security" module. The token itself never enters the
// row: its value is "***" or empty.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/records.h"
#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

inline constexpr std::string_view kAuthTokenKey = "security.api_auth_token";

// "SET · <preview>" or "SET" when configured, else "EMPTY · required" or
// "EMPTY".
std::string authTokenStatusLabel(const protocol::AuthTokenStatus& status);

// Whether a token exists as far as the client knows: the runtime says so,
// or a revealed or attach token is held.
bool authTokenConfigured(const Model& m);

// The token to copy: the first non-blank of the revealed token, the held
// status's token and the attach token, trimmed; empty when none is.
std::string currentAuthToken(const Model& m);

// The clipboard write of the current token under `label` (under "API auth
// token" when it is blank), and whether there was a token to copy.
std::pair<term::Cmd, bool> copyAuthTokenCmd(const Model& m, std::string_view label);

// settingsModules with the token row placed into the first module named
// "security" (any case), or into a "security" module appended last; the
// held list is not changed. Never empty.
std::vector<protocol::ConfigModule> settingsModulesWithAuthToken(const Model& m);

}  // namespace ozmira::tui
