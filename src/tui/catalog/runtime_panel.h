#pragma once

// The runtimes panel: the saved profiles (two lines each: name with the
// active mark, SSH and tunnel port; then its summary), adding, testing,
// using and deleting them.

#include <string>

#include "term/cmd.h"
#include "term/key.h"
#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Opens the panel on its first row with the form cleared, the store read
// afresh (a failure to read it stays in the status line).
void openRuntimePanel(Model& m);

term::Cmd handleRuntimeKey(Model& m, const term::KeyMsg& key);

// A left press at body row `row` of the panel in `rect`: a profile's row
// selects it, or uses it when it is already selected.
term::Cmd handleRuntimeMouse(Model& m, const modalRect& rect, int row);

// A wheel step moves the selection, clamped to the list.
void handleRuntimeWheel(Model& m, int step);

// The default rectangle at most 96 x 24, centred.
modalRect runtimeModalGeometryFor(int screenWidth, int screenHeight);

// How many profiles the list shows in a panel `height` rows high: two body
// lines each under the count line and a blank, within the frame's body area.
int runtimeWindowSize(int height);

std::string runtimeModalView(const Model& m);

}  // namespace ozmira::tui
