#include "tui/catalog/model_routes_geometry.h"

#include <gtest/gtest.h>

#include "tui/catalog/catalog.h"

namespace ozmira::tui {
namespace {

TEST(ModelRoutesGeometry, PanelColumnsAndRowsPerScreen) {
  struct Case {
    int width, height;
    modalRect rect;
    modelColumnWidths columns;
    int rows;
  };
  const Case cases[] = {
      {200, 60, {48, 15, 104, 29}, {24, 24, 44}, 16},
      // The default rectangle; the columns (16 + 3 + 18 + 3 + 24 = 64 cells)
      // are wider than its 60-cell body.
      {80, 24, {7, 3, 66, 18}, {16, 18, 24}, 6},
      {120, 30, {9, 5, 102, 20}, {24, 24, 42}, 8},
      {60, 20, {2, 2, 56, 16}, {16, 18, 24}, 5},  // the narrow default; the floors hold
  };
  for (const Case& c : cases) {
    const modalRect rect = modelModalGeometryFor(c.width, c.height);
    EXPECT_EQ(rect, c.rect) << c.width << "x" << c.height;
    EXPECT_EQ(modelPickerColumnWidths(rect.width), c.columns) << c.width << "x" << c.height;
    EXPECT_EQ(modelPageRows(rect.height), c.rows) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace ozmira::tui
