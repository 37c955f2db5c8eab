#pragma once

// Applying the settings requests' results to the state.

#include "term/cmd.h"
#include "tui/config/settings_requests.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// A failure keeps the schema held before; a success replaces it, clamps
// both panels' selections and, in the settings panel, asks for the token's
// status unless that is on its way. Leaves busy alone.
term::Cmd handleSettingsSchemaResult(Model& m, const settingsSchemaResultMsg& msg);

// Releases the save's claim on busy; a success stores the value and loads
// the schema again, so the panel shows the runtime's own view of it.
term::Cmd handleSettingUpdateResult(Model& m, const settingUpdateResultMsg& msg);

}  // namespace ozmira::tui
