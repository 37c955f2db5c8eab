/*
 * Sizes the model-routes panel and splits its width into columns in a fixed order: purposes first,
 * providers from what that leaves, models last.
 */
#include "tui/catalog/model_routes_geometry.h"

#include <algorithm>


namespace ozmira::tui {

modalRect modelModalGeometryFor(int screenWidth, int screenHeight) {
  const modalRect base = modalGeometryFor(screenWidth, screenHeight);
  return centredModalRect(screenWidth, screenHeight, std::min(base.width, 104), std::min(base.height, 29));
}

modelColumnWidths modelPickerColumnWidths(int panelWidth) {
  modelColumnWidths widths;
  widths.purposes = std::clamp((panelWidth - 6) / 4, 16, 24);
  widths.providers = std::clamp((panelWidth - widths.purposes - 6) / 3, 18, 26);
  // At 66 cells, 66 - 16 - 18 - 12 gives 20, so the floor makes it 24.
  widths.models = std::max(panelWidth - widths.purposes - widths.providers - 12, 24);
  return widths;
}

}  // namespace ozmira::tui
