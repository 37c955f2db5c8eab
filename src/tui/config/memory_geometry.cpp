/*
 * Derives the memory panel's rectangle and line counts from the screen and panel height, so that
 * drawing and mouse handling can share them.
 */
#include "tui/config/memory_geometry.h"

#include <algorithm>

namespace ozmira::tui {

modalRect memoryModalGeometryFor(int screenWidth, int screenHeight) {
  const modalRect base = modalGeometryFor(screenWidth, screenHeight);
  return centredModalRect(screenWidth, screenHeight, std::min(base.width, 96), std::min(base.height, 26));
}

int memoryWindowRows(int panelHeight) { return std::clamp(panelHeight - 12, 5, 11); }

// A reload over settings already held does not count: the rows stay visible.
bool memoryShowsLoading(const Model& m) { return m.memoryLoading && m.settingsModules.empty(); }

int memoryBodyLines(const Model& m, int panelHeight) {
  if (memoryShowsLoading(m)) return std::max(panelHeight - 9, 1);
  return memoryWindowRows(panelHeight) + 4;
}

}  // namespace ozmira::tui
