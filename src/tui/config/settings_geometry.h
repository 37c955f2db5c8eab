#pragma once

// Where the settings panel sits and how its columns divide.

#include "tui/kit/panel_frame.h"

namespace ozmira::tui {

// The default panel rectangle narrowed to at most 110 x 30, centred.
modalRect settingsModalGeometryFor(int screenWidth, int screenHeight);

// List lines for a panel of height h: clamp(h - 16, 5, 13).
int settingsPageRows(int panelHeight);

// The module column's width for a panel of width w: clamp((w - 6) / 4, 18, 26).
int settingsModuleColumnWidth(int panelWidth);

// The field column's width: max(30, w - F - 9).
int settingsFieldColumnWidth(int panelWidth);

}  // namespace ozmira::tui
