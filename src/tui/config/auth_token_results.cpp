#include "tui/config/auth_token_results.h"

#include "base/format.h"
#include "tui/config/auth_token_rotation.h"
#include "tui/config/auth_token_row.h"

namespace ozmira::tui {

void handleAuthTokenStatusResult(Model& m, const authTokenStatusResultMsg& msg) {
  m.authTokenLoading = false;
  if (msg.asked == authTokenStatusAsked::byUser) releaseBusy(m, busyAction::authTokenStatus);
  if (msg.err) {
    m.status = "API auth status failed: " + msg.err->message();
    return;
  }
  m.authTokenStatus = msg.status;
  m.authTokenRevealed = std::string(base::trimSpace(msg.status.Token));
  if (m.mode != modeSettings) return;
  m.status = m.authTokenRevealed.empty() ? "API auth · " + authTokenStatusLabel(msg.status)
                                         : std::string("API auth token ready · press c/enter to copy");
}

void handleAuthTokenRegenerateResult(Model& m, const authTokenRegenerateResultMsg& msg) {
  releaseBusy(m, busyAction::authTokenRegenerate);
  m.authTokenConfirming = false;
  m.authTokenLoading = false;
  if (msg.err) {
    m.status = "API auth regenerate failed: " + msg.err->message();
    return;
  }
  m.status = applyAuthTokenRotation(m, msg.result)
                 .value_or("API auth token regenerated · synced local attach token · press c to copy");
}

}  // namespace ozmira::tui
