#pragma once

// Clicks and wheel steps in the memory panel. y counts body lines from the
// first one (the setup line).

#include "term/cmd.h"
#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// A click on a row selects it, ending an edit; on the selected row with no
// edit open it acts as Enter. Other lines do nothing.
term::Cmd handleMemoryMouse(Model& m, const modalRect& rect, int y);

// One wheel step of `delta` rows (up negative), clamped; ends an edit.
void handleMemoryWheel(Model& m, int delta);

}  // namespace ozmira::tui
