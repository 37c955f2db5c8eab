/*
 * Derives the panel's rectangle from the screen and its columns from the panel's width: a panel
 * 102 wide gets 24 cells for modules and 69 for fields.
 */
#include "tui/config/settings_geometry.h"

#include <algorithm>

namespace ozmira::tui {

modalRect settingsModalGeometryFor(int screenWidth, int screenHeight) {
  const modalRect base = modalGeometryFor(screenWidth, screenHeight);
  return centredModalRect(screenWidth, screenHeight, std::min(base.width, 110), std::min(base.height, 30));
}

// A height of 30 gives 14, cut to 13.
int settingsPageRows(int panelHeight) { return std::clamp(panelHeight - 16, 5, 13); }

int settingsModuleColumnWidth(int panelWidth) { return std::clamp((panelWidth - 6) / 4, 18, 26); }

int settingsFieldColumnWidth(int panelWidth) {
  return std::max(30, panelWidth - settingsModuleColumnWidth(panelWidth) - 9);
}

}  // namespace ozmira::tui
