#pragma once

// Clicks and wheel steps in the settings panel. x and y are content
// coordinates: 0, 0 is the first cell of the search line.

#include "term/cmd.h"
#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The search line starts searching; a module line (without a search)
// makes it current; a field row is selected, or when it already is and no
// edit runs, acts as Enter. The header, the divider and the lines below the
// lists do nothing.
term::Cmd handleSettingsMouse(Model& m, const modalRect& rect, int x, int y);

// One wheel step of `delta` rows (up negative): over the module column
// without a search it moves the module (clamped), elsewhere the row.
void handleSettingsWheel(Model& m, const modalRect& rect, int x, int delta);

}  // namespace ozmira::tui
