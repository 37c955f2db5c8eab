#pragma once

// Applying the API token requests' results to the state. Both clear the
// token's loading mark, whoever started the request; busy is released only
// for a request the token row's keys claimed it for.

#include "tui/config/auth_token_requests.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// A failure keeps the held status and token; a success replaces the status
// whole and keeps its token (or none) as the revealed one. The status line
// tells of it only while the settings panel is open.
void handleAuthTokenStatusResult(Model& m, const authTokenStatusResultMsg& msg);

// A failure leaves the old token in force everywhere; a success takes the
// new one into use (applyAuthTokenRotation).
void handleAuthTokenRegenerateResult(Model& m, const authTokenRegenerateResultMsg& msg);

}  // namespace ozmira::tui
