#pragma once

// Where the memory panel sits and how many rows its list shows.

#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The default panel rectangle narrowed to at most 96 x 26, centred.
modalRect memoryModalGeometryFor(int screenWidth, int screenHeight);

// Rows of the list for a panel of height h: clamp(h - 12, 5, 11).
int memoryWindowRows(int panelHeight);

// Lines of the panel's body as drawn: the loading area while loading, else
// the setup line, a blank, the list and its two detail lines, and one more.
int memoryBodyLines(const Model& m, int panelHeight);

// Whether the panel shows its loading text instead of the rows.
bool memoryShowsLoading(const Model& m);

}  // namespace ozmira::tui
