/*
 * Turns key presses on the token row into commands, together with the state that shows them in
 * progress. Copying uses a token already held; if one is configured but not held, a load is
 * started and the user presses again once it arrives. The result handlers later clear the loading
 * mark and release the busy claims made here.
 */
#include "tui/config/auth_token_keys.h"

#include "tui/config/auth_token_requests.h"
#include "tui/config/auth_token_row.h"
#include "tui/config/settings_requests.h"
#include "tui/config/settings_rows.h"

namespace ozmira::tui {
namespace {

constexpr std::string_view kCopyLabel = "API auth token";

term::Cmd startRegeneration(Model& m) {
  // Disarmed before the request starts, so a further press cannot confirm a second regeneration.
  m.authTokenConfirming = false;
  claimBusy(m, busyAction::authTokenRegenerate);
  m.authTokenLoading = true;
  m.status = "Regenerating API auth token...";
  return regenerateAuthTokenCmd(m.transport);
}

// A status load on the user's behalf: busy until its answer.
term::Cmd loadTokenStatus(Model& m, std::string_view status) {
  claimBusy(m, busyAction::authTokenStatus);
  m.authTokenLoading = true;
  m.status = std::string(status);
  return loadAuthTokenStatusCmd(m.transport, authTokenStatusAsked::byUser);
}

term::Cmd tokenCopyKey(Model& m) {
  auto [copy, found] = copyAuthTokenCmd(m, kCopyLabel);
  // A held token is copied even while busy; only the load below needs busy to be free. The
  // explicit move is needed because a structured binding is not moved implicitly on return.
  if (found) return std::move(copy);
  if (!authTokenConfigured(m)) {
    m.status = "No API auth token to copy";
    return {};
  }
  if (m.busy) return {};
  return loadTokenStatus(m, "Loading API auth token to copy...");
}

term::Cmd tokenRegenerateKey(Model& m) {
  // Busy refuses the confirming press too, but leaves the confirmation armed for a later one.
  if (m.busy) return {};
  if (m.authTokenConfirming) return startRegeneration(m);
  m.authTokenConfirming = true;
  m.status = "Regenerate API auth token? g/enter confirms · esc cancels";
  return {};
}

bool tokenRowSelected(const Model& m) {
  const std::optional<settingsEntry> row = selectedSetting(m);
  return row && row->Field.Key == kAuthTokenKey;
}

}  // namespace

term::Cmd requestAuthTokenStatus(Model& m) {
  if (m.authTokenLoading) return {};
  m.authTokenLoading = true;
  // Busy is not claimed, and the default asker, inBackground, tells the result handler not to
  // release it.
  return loadAuthTokenStatusCmd(m.transport);
}

term::Cmd beginAuthTokenAction(Model& m) {
  if (m.authTokenConfirming) return startRegeneration(m);
  if (auto [copy, found] = copyAuthTokenCmd(m, kCopyLabel); found) return std::move(copy);
  if (authTokenConfigured(m)) return loadTokenStatus(m, "Loading API auth token to copy...");
  m.authTokenConfirming = true;
  m.status = "Regenerate API auth token? Enter confirms · esc cancels (old clients lock out)";
  return {};
}

std::optional<term::Cmd> handleAuthTokenKeys(Model& m, std::string_view key) {
  if (!tokenRowSelected(m)) return std::nullopt;
  if (key == "enter" || key == " ") return beginAuthTokenAction(m);
  if (key == "c" || key == "y") return tokenCopyKey(m);
  if (key == "g") return tokenRegenerateKey(m);
  if (key == "v") {
    // An empty command still uses up the key, whereas nullopt would pass it on to the panel.
    if (m.busy) return term::Cmd();
    return loadTokenStatus(m, "Refreshing API auth token...");
  }
  if (key == "r") {
    m.authTokenLoading = true;
    m.authTokenConfirming = false;
    m.status = "Refreshing Ozmira settings...";
    return term::Batch(loadSettingsCmd(m.transport), loadAuthTokenStatusCmd(m.transport));
  }
  // Taken only while a confirmation is armed; otherwise esc goes on to the panel.
  if (key == "esc" && m.authTokenConfirming) {
    m.authTokenConfirming = false;
    m.status = "Regenerate cancelled";
    return term::Cmd();
  }
  return std::nullopt;
}

}  // namespace ozmira::tui
