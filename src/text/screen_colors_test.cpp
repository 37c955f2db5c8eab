/*
 * Checks how ScreenColors fits rendered lines to dark, light and unknown terminal backgrounds
 * under different colour profiles. The usual path is that text, styled in 24-bit colour or holding
 * raw escapes, goes through adapt, and decodeCells turns the result back into cells. Assertions
 * then read colours and bold from those cells, so they do not depend on how the escape sequences
 * are spelled. A white terminal stands for the case where the ground is painted. The 16-colour
 * tests also hold text to a contrast of 3:1, first on tables of chosen pairs and then on a sweep
 * of colour pairs.
 */
#include "text/screen_colors.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "text/basic_colors.h"
#include "text/cellgrid.h"
#include "text/contrast.h"
#include "text/style.h"

namespace ozmira::text {
namespace {

const Color kBlack = Color::hex("#000000");
const Color kText = Color::hex("#F2F2F7");
const Ground kGround{.background = kBlack, .foreground = kText};
const Rgb kWhiteTerminal{255, 255, 255};
const Rgb kDarkTerminal{0x1E, 0x1E, 0x1E};

// Renders in 24-bit whatever terminal is being tested, because on 16 colours adapt needs the full
// colours to do the reduction itself. A default Color leaves that side unset, which is how the
// tables express text on the ground.
std::string styled(std::string_view text, Color fg, Color bg = {}) {
  return Style().foreground(fg).background(bg).render(text, ColorProfile::TrueColor);
}

TEST(ScreenColors, DarkOrUnknownBackgroundsAndNoColourLeaveLinesAsRendered) {
  for (auto profile : {ColorProfile::TrueColor, ColorProfile::Ansi256}) {
    for (auto background : {std::optional<Rgb>{}, std::optional<Rgb>{kDarkTerminal}}) {
      const ScreenColors colors(profile, kGround, background);
      EXPECT_FALSE(colors.adapts());
      EXPECT_EQ(colors.groundSgr(), "");
      EXPECT_EQ(colors.renderProfile(), profile);
    }
  }
  // Painting needs both a terminal with colours and a ground with a background: a white terminal
  // alone turns on neither of these two.
  EXPECT_FALSE(ScreenColors(ColorProfile::NoColor, kGround, kWhiteTerminal).adapts());
  EXPECT_FALSE(ScreenColors(ColorProfile::TrueColor, Ground{}, kWhiteTerminal).adapts());
  EXPECT_FALSE(ScreenColors().adapts());
}

TEST(ScreenColors, ALightBackgroundGetsTheGroundBehindEveryCell) {
  // White is light, so this terminal is painted; with 24-bit colour nothing is reduced and the
  // cells can be compared with the exact colours given.
  const ScreenColors colors(ColorProfile::TrueColor, kGround, kWhiteTerminal);
  ASSERT_TRUE(colors.paints());
  const Color muted = Color::hex("#A1A1AA"), selection = Color::hex("#2C2C2E");
  // The first line leaves a background open, which must not reach the second.
  const std::string frame = "  plain " + styled("muted", muted) + styled(" sel ", kText, selection) + "  \n" +
                            "\x1b[48;2;1;2;3mopen\n" + "next line\n\n" + styled("x", muted);
  // Row 0 is 20 cells wide: the plain text fills columns 0 to 7, "muted" 8 to 12, " sel " 13 to 17
  // and the trailing spaces 18 and 19. The columns checked below rely on this layout.
  const CellGrid grid = decodeCells(colors.adapt(frame));
  ASSERT_EQ(grid.text(), "  plain muted sel   \nopen\nnext line\n\nx");
  // A default SgrColor means the terminal's own colour, which here would be white ground or
  // unknown text, so no cell may keep it. The empty row 3 has width 0 and adds no checks.
  for (int row = 0; row < grid.height(); ++row) {
    for (int column = 0; column < grid.width(row); ++column) {
      const Cell& cell = grid.at(row, column);
      EXPECT_NE(cell.background, SgrColor{}) << row << "," << column;
      EXPECT_NE(cell.foreground, SgrColor{}) << row << "," << column;
    }
  }
  EXPECT_EQ(grid.at(0, 0).background, SgrColor::of(kBlack));
  EXPECT_EQ(grid.at(0, 0).foreground, SgrColor::of(kText));
  EXPECT_EQ(grid.at(0, 8).foreground, SgrColor::of(muted));
  EXPECT_EQ(grid.at(0, 14).background, SgrColor::of(selection));
  // The trailing spaces follow a styled run, so this shows that the ground comes back after the
  // selection's own background ends.
  EXPECT_EQ(grid.at(0, 19).background, SgrColor::of(kBlack));
  // Row 1 ended with its background still open; finding black here shows that each line starts
  // afresh.
  EXPECT_EQ(grid.at(2, 0).background, SgrColor::of(kBlack));
  // The sequence is used on its own for erased cells, so a plain space after it must already stand
  // on the ground.
  EXPECT_EQ(decodeCells(colors.groundSgr() + " ").at(0, 0).background, SgrColor::of(kBlack));
}

TEST(ScreenColors, ALightBackgroundOn256ColoursKeepsIndexedColours) {
  const ScreenColors colors(ColorProfile::Ansi256, kGround, kWhiteTerminal);
  // The middle cell sets only a foreground, so index 81 must survive while the ground still fills
  // in behind it. The reset before "c" has to lead back to the ground's text colour, index 255,
  // and not to the terminal's own.
  const CellGrid grid = decodeCells(colors.adapt("a\x1b[38;5;81mb\x1b[0mc"));
  EXPECT_EQ(grid.at(0, 0).background, SgrColor::indexed(16));
  EXPECT_EQ(grid.at(0, 0).foreground, SgrColor::indexed(255));
  EXPECT_EQ(grid.at(0, 1).foreground, SgrColor::indexed(81));
  EXPECT_EQ(grid.at(0, 1).background, SgrColor::indexed(16));
  EXPECT_EQ(grid.at(0, 2).foreground, SgrColor::indexed(255));
}

TEST(ScreenColors, SixteenColoursKeepEveryBackgroundAndTextVisible) {
  struct Case {
    const char* what;
    Color fg, bg;
    // Expected basic colours, 0 to 15, on a terminal of unknown background. Near-white text shows
    // how the choice depends on what lies behind: it stays 15 on red (1) but becomes 0 on green
    // (2).
    int darkFg, darkBg;  // -1: the terminal's own
    // The same on a white terminal. Only values of -1 differ from the dark columns: an unset
    // background becomes the painted black, 0, and unset text becomes 15.
    int lightFg, lightBg;
  } cases[] = {
      {"selected row", kText, Color::hex("#2C2C2E"), 15, 8, 15, 8},
      {"muted on a selection", Color::hex("#A1A1AA"), Color::hex("#2C2C2E"), 7, 8, 7, 8},
      {"dim on a selection", Color::hex("#636366"), Color::hex("#2C2C2E"), 0, 8, 0, 8},
      {"frame", Color::hex("#3A3A3C"), {}, 8, -1, 8, 0},
      {"inline code", Color::hex("#FF9F0A"), Color::hex("#1C1C1E"), 11, 8, 11, 8},
      {"added line", kText, Color::hex("#1F6B3A"), 0, 2, 0, 2},
      {"removed line", kText, Color::hex("#8B2E2E"), 15, 1, 15, 1},
      {"cursor", Color::hex("#1C1C1E"), Color::hex("#64D2FF"), 0, 14, 0, 14},
      {"accent", Color::hex("#64D2FF"), {}, 14, -1, 14, 0},
      {"the ground itself", kText, kBlack, 15, -1, 15, 0},
      {"no colours", {}, {}, -1, -1, 15, 0},
  };
  // Turns the table's -1 into the default colour, which is what a decoded cell holds when no
  // colour was set.
  const auto basic = [](int index) { return index < 0 ? SgrColor{} : SgrColor::basic(index); };
  for (const bool light : {false, true}) {
    // Passing nullopt also covers the rule that an unknown background is treated as dark.
    const ScreenColors colors(ColorProfile::Ansi16, kGround, light ? std::optional(kWhiteTerminal) : std::nullopt);
    // Lines must arrive in 24-bit: once reduced by the renderer, the original colours would be
    // lost before the colour behind them is known.
    EXPECT_EQ(colors.renderProfile(), ColorProfile::TrueColor);
    EXPECT_EQ(colors.paints(), light);
    for (const auto& c : cases) {
      const Cell cell = decodeCells(colors.adapt(styled("x", c.fg, c.bg))).at(0, 0);
      EXPECT_EQ(cell.foreground, basic(light ? c.lightFg : c.darkFg)) << c.what << (light ? " on light" : "");
      EXPECT_EQ(cell.background, basic(light ? c.lightBg : c.darkBg)) << c.what << (light ? " on light" : "");
      // Reached by the "no colours" case on dark, whose text colour the terminal decides, so there
      // is no ratio to measure.
      if (cell.foreground == SgrColor{}) continue;  // the terminal's own text colour
      // The terminal's own background is taken as xterm's black here.
      EXPECT_GE(contrastRatio(rgbOf(cell.foreground).value_or(Rgb{}), rgbOf(cell.background).value_or(Rgb{})), 3.0) << c.what;
    }
  }
}

// The colour bold text of a basic colour shows in on a terminal that draws
// such text bright (xterm's default).
Rgb brightened(const Cell& cell, Rgb terminals) {
  const SgrColor& fg = cell.foreground;
  // Basic colours 0 to 7 have their bright form 8 places up, so bold 2 shows as 10. Colours 8 to
  // 15 are bright already and stay as they are.
  if (cell.bold && fg.kind == SgrColor::Kind::Basic && fg.index < 8) return ansiValue(fg.index + 8);
  return rgbOf(fg).value_or(terminals);
}

// The bold counterpart of styled, again in 24-bit so that the reduction is left to adapt.
std::string boldStyled(std::string_view text, Color fg, Color bg = {}) {
  return Style().bold(true).foreground(fg).background(bg).render(text, ColorProfile::TrueColor);
}

TEST(ScreenColors, SixteenColoursKeepBoldOnlyWhereTheBrightFormReads) {
  struct Case {
    const char* what;
    Color fg, bg;
    // A basicBg of -1 stands for the ground, which decodes as the default colour on dark and as 0
    // once painted.
    int basicFg, basicBg;  // the same on dark and light terminals
    // Whether bold survives. For dim text on a selection it cannot: colour 0 drawn bright is 8,
    // the very colour of the selection. Text in 14 or 15 has no brighter form, so bold costs it
    // nothing.
    bool bold;
  } cases[] = {
      {"a badge: dark on green", Color::hex("#1C1C1E"), Color::hex("#30D158"), 0, 2, false},
      {"dim on a selection", Color::hex("#636366"), Color::hex("#2C2C2E"), 0, 8, false},
      {"text on an added line", kText, Color::hex("#1F6B3A"), 0, 2, false},
      {"green on the ground", Color::hex("#30D158"), kBlack, 2, -1, true},
      {"text on a selection", kText, Color::hex("#2C2C2E"), 15, 8, true},
      {"accent on the ground", Color::hex("#64D2FF"), kBlack, 14, -1, true},
  };
  for (const bool light : {false, true}) {
    const ScreenColors colors(ColorProfile::Ansi16, kGround, light ? std::optional(kWhiteTerminal) : std::nullopt);
    for (const auto& c : cases) {
      const Cell cell = decodeCells(colors.adapt(boldStyled("x", c.fg, c.bg))).at(0, 0);
      const std::string what = std::string(c.what) + (light ? " on light" : " on dark");
      EXPECT_EQ(cell.foreground, SgrColor::basic(c.basicFg)) << what;
      // The ground is painted black on a light terminal.
      EXPECT_EQ(cell.background, c.basicBg < 0 ? (light ? SgrColor::basic(0) : SgrColor{}) : SgrColor::basic(c.basicBg))
          << what;
      EXPECT_EQ(cell.bold, c.bold) << what;
    }
  }
  // Leaving out bold leaves the other attributes.
  const ScreenColors sixteen(ColorProfile::Ansi16, kGround, std::nullopt);
  const std::string badge = Style().bold(true).italic(true).underline(true).foreground(Color::hex("#1C1C1E"))
                                .background(Color::hex("#30D158")).render(" ON ", ColorProfile::TrueColor);
  // Column 1 is the "O" of " ON ", a cell that carries the badge's attributes and a visible
  // character.
  const Cell on = decodeCells(sixteen.adapt(badge)).at(0, 1);
  EXPECT_FALSE(on.bold);
  EXPECT_TRUE(on.italic);
  EXPECT_TRUE(on.underline);
  // Deeper profiles draw the colours as given, bold included.
  const Color green = Color::hex("#30D158");
  for (const auto& [profile, background] : {std::pair{ColorProfile::TrueColor, SgrColor::of(green)},
                                            std::pair{ColorProfile::Ansi256, SgrColor::indexed(toAnsi256(green.value()))}}) {
    // The white terminal makes adapt rewrite these lines too, so this checks that painting neither
    // drops bold nor replaces a background the text brought along.
    const Cell deep = decodeCells(ScreenColors(profile, kGround, kWhiteTerminal).adapt(badge)).at(0, 1);
    EXPECT_TRUE(deep.bold);
    EXPECT_EQ(deep.background, background);
  }
}

TEST(ScreenColors, SixteenColoursKeepBoldTextReadableHoweverTheTerminalDrawsIt) {
  std::vector<Color> samples;
  // Steps of 85 give the levels 0, 85, 170 and 255 per channel, so 64 colours. With the unset one
  // added below, that makes 65 by 65, or 4225, pairs for each kind of terminal.
  for (int r = 0; r <= 255; r += 85) {
    for (int g = 0; g <= 255; g += 85) {
      for (int b = 0; b <= 255; b += 85) samples.push_back(Color::rgb(r, g, b));
    }
  }
  samples.emplace_back();  // no colour of its own
  for (const bool light : {false, true}) {
    // The terminal's own background is taken as xterm's black on dark.
    const Rgb terminals = light ? kWhiteTerminal : Rgb{};
    const ScreenColors colors(ColorProfile::Ansi16, kGround, light ? std::optional(kWhiteTerminal) : std::nullopt);
    for (const Color& bg : samples) {
      for (const Color& fg : samples) {
        const Cell cell = decodeCells(colors.adapt(boldStyled("x", fg, bg))).at(0, 0);
        if (cell.foreground == SgrColor{}) continue;  // the terminal's own text colour
        // On the white terminal a cell left unpainted would be measured against white here, so a
        // gap in the painting can show up as poor contrast.
        const Rgb behind = rgbOf(cell.background).value_or(terminals);
        // Terminals differ in whether they brighten bold text, and adapt cannot know which kind it
        // writes for. Both readings are measured and the worse one has to reach 3:1.
        const double asBold = contrastRatio(brightened(cell, terminals), behind);
        const double asGiven = contrastRatio(rgbOf(cell.foreground).value_or(terminals), behind);
        ASSERT_GE(std::min(asBold, asGiven), 3.0)
            << fg.toHex() << " on " << bg.toHex() << (light ? " on light" : " on dark") << ": "
            << cell.foreground << " on " << cell.background << (cell.bold ? ", bold" : "");
      }
    }
  }
}

TEST(ScreenColors, OtherSequencesStayWhereTheyAre) {
  const ScreenColors colors(ColorProfile::TrueColor, kGround, kWhiteTerminal);
  const std::string link = "\x1b]8;;https://example.test\x1b\\";
  const std::string adapted = colors.adapt(link + "link" + "\x1b]8;;\x1b\\");
  // Position 0 means the link opens before any colour sequence that adapt adds, with its bytes
  // unchanged.
  EXPECT_EQ(adapted.find(link), 0u);
  EXPECT_EQ(decodeCells(adapted).text(), "link");
}

}  // namespace
}  // namespace ozmira::text
