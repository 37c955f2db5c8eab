#pragma once

// Where the bands of the main screen sit. Drawing, resizing and mouse
// hit-testing all compute it from the same three inputs, so what is drawn
// and what is clicked agree; it is never stored.

namespace ozmira::tui {

// Rows from the top of the screen (row 0), columns from the left.
struct mainGeometry {
  int headerHeight = 0;
  int bodyTop = 0;
  int bodyHeight = 0;
  int sidebarWidth = 0;  // 0: no sidebar
  int mainLeft = 0;      // first column of the timeline frame and composer
  int mainWidth = 0;
  int composerTop = 0;
  int composerHeight = 0;
  int footerTop = 0;

  bool operator==(const mainGeometry&) const = default;
};

// The layout for a terminal of width x height cells with `extra` rows shown
// above the composer box. The bands fill the height exactly until the body
// reaches its floor of 3 rows; below that the screen cuts the bottom.
mainGeometry mainGeometryFor(int width, int height, int extra);

}  // namespace ozmira::tui
