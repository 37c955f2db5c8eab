/*
 * Checks contrast ratios against known values, then the light or dark verdict built on them.
 */
#include "text/contrast.h"

#include <gtest/gtest.h>

namespace ozmira::text {
namespace {

Rgb hex(const char* s) { return Color::hex(s).value(); }

TEST(Contrast, RatiosOfKnownPairs) {
  // The first two rows swap the same pair to show that order does not matter, and equal colours
  // give the minimum of 1.
  struct Case {
    const char *a, *b;
    double ratio;
  } cases[] = {
      {"#000000", "#FFFFFF", 21.0}, {"#FFFFFF", "#000000", 21.0}, {"#777777", "#777777", 1.0},
      {"#636366", "#000000", 3.50}, {"#636366", "#1C1C1E", 2.84}, {"#F2F2F7", "#FFFFFF", 1.12},
      {"#767676", "#FFFFFF", 4.54},
  };
  // The expected ratios are rounded to two decimals, hence the tolerance.
  for (const auto& c : cases) EXPECT_NEAR(contrastRatio(hex(c.a), hex(c.b)), c.ratio, 0.01) << c.a << " on " << c.b;
  EXPECT_DOUBLE_EQ(relativeLuminance(hex("#000000")), 0.0);
  EXPECT_DOUBLE_EQ(relativeLuminance(hex("#FFFFFF")), 1.0);
}

TEST(Contrast, LightIsWhereDarkTextReadsBetter) {
  // #808080 here and #5C5C5C below bracket the switch from light to dark.
  for (const char* light : {"#FFFFFF", "#F2F2F7", "#E5E5E5", "#FFFFDD", "#808080"}) EXPECT_TRUE(isLight(hex(light))) << light;
  for (const char* dark : {"#000000", "#1C1C1E", "#300A24", "#002B36", "#5C5C5C"}) EXPECT_FALSE(isLight(hex(dark))) << dark;
}

}  // namespace
}  // namespace ozmira::text
