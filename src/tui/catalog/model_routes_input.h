#pragma once

// Keys, clicks and wheel notches of the model-routes panel. Clicks and
// notches come in body coordinates: column 0 is the first content column,
// row 0 the search line.

#include "term/cmd.h"
#include "term/key.h"
#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// While searching the keys edit the search and move over its matches;
// otherwise they move the focused column, switch columns, search, refresh,
// lead to the providers, assign, and close.
term::Cmd handleModelKey(Model& m, const term::KeyMsg& key);

// A left press inside the panel drawn in `rect`: the search line starts
// searching; a purpose or provider row selects it; a model row assigns it
// at once. Without providers any press leads to the provider form.
term::Cmd handleModelMouse(Model& m, const modalRect& rect, int column, int row);

// A wheel step (negative up) at a body column inside the panel: the column
// under the pointer takes the focus and its cursor moves without wrapping.
void handleModelWheel(Model& m, const modalRect& rect, int column, int step);

}  // namespace ozmira::tui
