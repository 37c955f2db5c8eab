/*
 * Checks the palette's hex values and reads the shared styles back as decoded cells, so the
 * comparisons don't depend on the exact escape bytes. The default colour profile is shared state:
 * a test that checks colours sets it first, and the one that turns colours off puts TrueColor back
 * for those that follow.
 */
#include "tui/kit/palette.h"

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"

namespace ozmira::tui {
namespace {

TEST(Palette, TheFourteenColours) {
  EXPECT_EQ(colorAccent.toHex(), "#64D2FF");
  EXPECT_EQ(colorBlue.toHex(), "#0A84FF");
  EXPECT_EQ(colorPurple.toHex(), "#BF5AF2");
  EXPECT_EQ(colorOrange.toHex(), "#FF9F0A");
  EXPECT_EQ(colorGreen.toHex(), "#30D158");
  EXPECT_EQ(colorRed.toHex(), "#FF453A");
  EXPECT_EQ(colorText.toHex(), "#F2F2F7");
  EXPECT_EQ(colorMuted.toHex(), "#A1A1AA");
  EXPECT_EQ(colorDim.toHex(), "#636366");
  EXPECT_EQ(colorDarkBackground.toHex(), "#1C1C1E");
  EXPECT_EQ(colorSelectionBackground.toHex(), "#2C2C2E");
  EXPECT_EQ(colorBorder.toHex(), "#3A3A3C");
  EXPECT_EQ(colorGreenBackground.toHex(), "#1F6B3A");
  EXPECT_EQ(colorRedBackground.toHex(), "#8B2E2E");
}

TEST(Palette, SharedStylesOnCells) {
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
  const text::Cell accent = text::decodeCells(accentStyle.render("a")).at(0, 0);
  EXPECT_TRUE(accent.bold);
  EXPECT_EQ(accent.foreground, text::SgrColor::of(colorAccent));
  for (const auto& [style, colour] : {std::pair{&textStyle, colorText}, std::pair{&mutedStyle, colorMuted},
                                      std::pair{&dimStyle, colorDim}}) {
    const text::Cell cell = text::decodeCells(style->render("a")).at(0, 0);
    EXPECT_FALSE(cell.bold);
    EXPECT_EQ(cell.foreground, text::SgrColor::of(colour));
    // A default SgrColor means no colour was set, so the text stands on whatever ground it is
    // drawn on.
    EXPECT_EQ(cell.background, text::SgrColor{});
  }
}

TEST(Palette, PanelStyleIsARoundedBorder) {
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
  const std::string box = panelStyle.render("x");
  EXPECT_EQ(text::strip(box), "╭─╮\n│x│\n╰─╯");
  const text::CellGrid grid = text::decodeCells(box);
  EXPECT_EQ(grid.at(0, 0).foreground, text::SgrColor::of(colorBorder));
  // The border's colour must not spill onto the text inside the panel.
  EXPECT_EQ(grid.at(1, 1).foreground, text::SgrColor{});
}

TEST(Palette, ReducedToTheTerminalsProfile) {
  text::setDefaultColorProfile(text::ColorProfile::NoColor);
  const text::Cell cell = text::decodeCells(accentStyle.render("a")).at(0, 0);
  // NoColor drops the foreground but keeps bold, so accented text still stands out without
  // colours.
  EXPECT_EQ(cell.foreground, text::SgrColor{});
  EXPECT_TRUE(cell.bold);
  // A failed EXPECT doesn't end the test, so this line is reached even when a check above fails.
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
}

TEST(Palette, SpinnerFrames) {
  // ASSERT ends the test on a wrong size, before index 9 could be read past the end.
  ASSERT_EQ(spinnerFrames.size(), 10u);
  EXPECT_EQ(spinnerFrames[0], "⠋");
  EXPECT_EQ(spinnerFrames[9], "⠏");
}

}  // namespace
}  // namespace ozmira::tui
