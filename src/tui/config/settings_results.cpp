/*
 * Applies finished settings requests to the model. Each handler first clears its loading or busy
 * mark, so a failure frees the panel as well, then either reports the error and stops or stores
 * the result. A successful save returns a new load, whose result comes back through the schema
 * handler.
 */
#include "tui/config/settings_results.h"

#include "tui/config/auth_token_keys.h"
#include "tui/config/memory_rows.h"
#include "tui/config/settings_rows.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {

term::Cmd handleSettingsSchemaResult(Model& m, const settingsSchemaResultMsg& msg) {
  m.memoryLoading = false;
  if (msg.err) {
    reportFailure(m, "Settings load failed: " + msg.err->message(), {modeSettings, modeMemory});
    return {};
  }
  m.settingsModules = msg.modules;
  // Clamping comes first and the lookup by key second: an edited setting that moved in the new
  // schema keeps its selection, and one no longer listed leaves the clamped row.
  clampSettingsSelection(m);
  followEditedSetting(m);
  clampMemorySelection(m);
  if (m.mode == modeSettings) return requestAuthTokenStatus(m);
  return {};
}

term::Cmd handleSettingUpdateResult(Model& m, const settingUpdateResultMsg& msg) {
  releaseBusy(m, busyAction::settingUpdate);
  if (msg.err) {
    reportFailure(m, "Save failed: " + msg.err->message(), {modeSettings, modeMemory});
    return {};
  }
  applySettingValue(m, msg.key, msg.value);
  m.status = "Saved · " + msg.key + " applies immediately";
  return loadSettingsCmd(m.transport);
}

}  // namespace ozmira::tui
