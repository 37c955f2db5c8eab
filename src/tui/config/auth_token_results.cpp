/*
 * Applies finished token requests to the model. Loading marks and busy claims are cleared before
 * the error check, so the early return on failure cannot leave the row waiting.
 */
#include "tui/config/auth_token_results.h"

#include "base/format.h"
#include "tui/config/auth_token_rotation.h"
#include "tui/config/auth_token_row.h"
#include "tui/config/settings_rows.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {

void handleAuthTokenStatusResult(Model& m, const authTokenStatusResultMsg& msg) {
  m.authTokenLoading = false;
  // A background load made no claim, so it has none to give back.
  if (msg.asked == authTokenStatusAsked::byUser) releaseBusy(m, busyAction::authTokenStatus);
  if (msg.err) {
    reportFailure(m, "API auth status failed: " + msg.err->message(), {modeSettings});
    return;
  }
  m.authTokenStatus = msg.status;
  m.authTokenRevealed = std::string(base::trimSpace(msg.status.Token));
  followEditedSetting(m);  // the token row's text decides whether a search lists it
  if (m.mode != modeSettings) return;
  // Without a token the label is shown: a configured one with preview "ab" reads "API auth · SET ·
  // ab".
  m.status = m.authTokenRevealed.empty() ? "API auth · " + authTokenStatusLabel(msg.status)
                                         : std::string("API auth token ready · press c/enter to copy");
}

void handleAuthTokenRegenerateResult(Model& m, const authTokenRegenerateResultMsg& msg) {
  releaseBusy(m, busyAction::authTokenRegenerate);
  m.authTokenConfirming = false;
  m.authTokenLoading = false;
  if (msg.err) {
    reportFailure(m, "API auth regenerate failed: " + msg.err->message(), {modeSettings});
    return;
  }
  // A returned text means the token was not saved, and it replaces the success message.
  m.status = applyAuthTokenRotation(m, msg.result)
                 .value_or("API auth token regenerated · synced local attach token · press c to copy");
}

}  // namespace ozmira::tui
