/*
 * Splits the screen height into header, body, composer and footer, and the width into an optional
 * sidebar and the main column.
 */
#include "tui/kit/layout.h"

#include <algorithm>

namespace ozmira::tui {

mainGeometry mainGeometryFor(int width, int height, int extra) {
  mainGeometry g;
  g.headerHeight = 2;
  g.bodyTop = 2;
  // 2 header rows, extra + 5 composer rows and 1 footer row make extra + 8.
  g.bodyHeight = std::max(height - extra - 8, 3);
  g.sidebarWidth = width < 88 ? 0 : std::clamp(width / 5, 24, 31);
  g.mainLeft = g.sidebarWidth > 0 ? g.sidebarWidth + 1 : 0;
  g.mainWidth = g.sidebarWidth > 0 ? width - g.sidebarWidth - 1 : width;
  g.composerTop = g.bodyHeight + 2;
  g.composerHeight = extra + 5;
  g.footerTop = g.bodyHeight + extra + 7;
  return g;
}

}  // namespace ozmira::tui
