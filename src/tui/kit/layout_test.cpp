/*
 * Checks the screen split one axis at a time: the width table holds the height at 40 and reads the
 * columns, the height table holds the width at 130 and reads the rows. The expected numbers are
 * written out instead of computed, so a changed constant in the layout fails a case. Some cases
 * sit on both sides of a limit, such as widths 87 and 88.
 */
#include "tui/kit/layout.h"

#include <gtest/gtest.h>

#include <string>

namespace ozmira::tui {
namespace {

struct WidthCase {
  int width, sidebar, left, main;
};

class GeometryByWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(GeometryByWidth, SidebarAndMainColumn) {
  const WidthCase& c = GetParam();
  const mainGeometry g = mainGeometryFor(c.width, 40, 0);
  EXPECT_EQ(g.sidebarWidth, c.sidebar);
  EXPECT_EQ(g.mainLeft, c.left);
  EXPECT_EQ(g.mainWidth, c.main);
}

// With a sidebar, its width, one free column and the main width add up to the terminal: 88 = 24 +
// 1 + 63.
INSTANTIATE_TEST_SUITE_P(Widths, GeometryByWidth,
                         testing::Values(WidthCase{40, 0, 0, 40}, WidthCase{87, 0, 0, 87},
                                         WidthCase{88, 24, 25, 63},    // 88 / 5 = 17, raised to 24
                                         WidthCase{130, 26, 27, 103},  //
                                         WidthCase{155, 31, 32, 123},  //
                                         WidthCase{160, 31, 32, 128},  // 160 / 5 = 32, lowered to 31
                                         WidthCase{300, 31, 32, 268}),
                         [](const auto& info) { return "W" + std::to_string(info.param.width); });

struct HeightCase {
  int height, extra, body, composerTop, composerHeight, footerTop;
};

class GeometryByHeight : public testing::TestWithParam<HeightCase> {};

TEST_P(GeometryByHeight, Bands) {
  const HeightCase& c = GetParam();
  const mainGeometry g = mainGeometryFor(130, c.height, c.extra);
  EXPECT_EQ(g.headerHeight, 2);
  EXPECT_EQ(g.bodyTop, 2);
  EXPECT_EQ(g.bodyHeight, c.body);
  EXPECT_EQ(g.composerTop, c.composerTop);
  EXPECT_EQ(g.composerHeight, c.composerHeight);
  EXPECT_EQ(g.footerTop, c.footerTop);
  // At the floor of 3 rows the bands may need more than the height, so the footer is tied to the
  // last row only above it.
  if (c.body > 3) {
    EXPECT_EQ(g.footerTop, c.height - 1) << "the bands fill the screen";
  }
}

// Height 40 with 3 extra rows: body 40 - 3 - 8 = 29, composer at 31, footer at 31 + 8 = 39. Height
// 10 leaves 2 body rows, raised to 3, which puts the footer on row 10, past the last row 9.
INSTANTIATE_TEST_SUITE_P(Heights, GeometryByHeight,
                         testing::Values(HeightCase{40, 0, 32, 34, 5, 39},  //
                                         HeightCase{40, 3, 29, 31, 8, 39},  // two palette rows, one attachment
                                         HeightCase{12, 0, 4, 6, 5, 11},    //
                                         HeightCase{10, 0, 3, 5, 5, 10},    // floor: the footer falls off
                                         HeightCase{0, 0, 3, 5, 5, 10}),
                         [](const auto& info) {
                           // Height 40 occurs twice, so extra is part of the name to keep names
                           // unique.
                           return "H" + std::to_string(info.param.height) + "E" + std::to_string(info.param.extra);
                         });

}  // namespace
}  // namespace ozmira::tui
