// How the client reads on light and dark terminals of every colour depth.
// tmux plays the terminal: its window style is the terminal's own colours,
// and it answers the client's background query with them. The main screen,
// an agent's turn and a panel are read cell by cell with their colours, and
// each drawn character's contrast (WCAG) is measured against what stands
// behind it: the cell's own background, or the window style's where the
// cell has none.
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "e2e/tmux_client.h"
#include "text/basic_colors.h"
#include "text/cellgrid.h"
#include "text/contrast.h"
#include "text/utf8.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;

// What text and symbols must keep against what stands behind them.
constexpr double kLeastContrast = 3.0;

struct TerminalCase {
  const char* name;
  text::Rgb foreground, background;  // the terminal's own
  const char* type;                  // TERM as the client sees it
  bool trueColor;                    // COLORTERM says 24-bit
};

constexpr text::Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

// Nothing of the outer terminal's description reaches the client.
const std::vector<std::string> kQuietEnvironment = {"COLORTERM=", "COLORFGBG=", "NO_COLOR="};

const TerminalCase kTerminals[] = {
    {"Light24Bit", kBlack, kWhite, "tmux-256color", true}, {"Dark24Bit", kWhite, kBlack, "tmux-256color", true},
    {"Light256", kBlack, kWhite, "tmux-256color", false},  {"Dark256", kWhite, kBlack, "tmux-256color", false},
    {"Light16", kBlack, kWhite, "xterm", false},           {"Dark16", kWhite, kBlack, "xterm", false},
};

// The colour a captured cell's colour shows as: basic and indexed colours
// with xterm's default values, the terminal's own for the default.
text::Rgb shown(const text::SgrColor& color, text::Rgb terminals) { return text::rgbOf(color).value_or(terminals); }

// Frames, rules and bars (box drawing) are lines in colorBorder, a faint
// grey by design that carries no text; everything else drawn is measured.
bool isFrame(const std::string& glyph) {
  const char32_t first = text::decodeUtf8(glyph, 0).codePoint;
  return first >= 0x2500 && first <= 0x257F;
}

// The ground the client paints on light terminals (black), which no colour
// of the palette uses as a background of its own.
bool isGround(const text::SgrColor& background) { return text::rgbOf(background) == text::Rgb{0, 0, 0}; }

struct Reading {
  double lowest = 21;
  std::string lowestAt;               // the character, where, and its colours
  std::vector<std::string> unpainted;  // cells ("row,column") without a background of their own
  std::vector<std::string> grounded;   // cells ("row,column") on the painted ground
  int rows = 0;
};

Reading read(std::string_view captured, const TerminalCase& terminal) {
  const text::CellGrid grid = text::decodeCells(captured);
  Reading reading;
  // The capture ends each row, the last one too.
  reading.rows = grid.height() > 0 && grid.width(grid.height() - 1) == 0 ? grid.height() - 1 : grid.height();
  for (int row = 0; row < reading.rows; ++row) {
    for (int column = 0; column < grid.width(row); ++column) {
      const text::Cell& cell = grid.at(row, column);
      if (cell.background == text::SgrColor{}) reading.unpainted.push_back(fmt::format("{},{}", row, column));
      if (isGround(cell.background)) reading.grounded.push_back(fmt::format("{},{}", row, column));
      if (cell.glyph.empty() || cell.glyph == " " || isFrame(cell.glyph)) continue;
      const double ratio = text::contrastRatio(shown(cell.foreground, terminal.foreground),
                                               shown(cell.background, terminal.background));
      if (ratio >= reading.lowest) continue;
      reading.lowest = ratio;
      reading.lowestAt = fmt::format("{:?} at row {} column {}, {} on {}", cell.glyph, row, column,
                                     cell.foreground.toString(), cell.background.toString());
    }
  }
  return reading;
}

class ContrastE2E : public TmuxClientTest, public ::testing::WithParamInterface<TerminalCase> {
 protected:
  void startOn(const TerminalCase& terminal) {
    std::vector<std::string> env = {kQuietEnvironment.begin(), kQuietEnvironment.end()};
    if (terminal.trueColor) env.push_back("COLORTERM=truecolor");
    const auto hex = [](text::Rgb c) { return text::Color::rgb(c.r, c.g, c.b).toHex(); };
    start(scenarioFile("tour.json"), env,
          {fmt::format("set -g window-style 'fg={},bg={}'", hex(terminal.foreground), hex(terminal.background)),
           fmt::format("set -g default-terminal {}", terminal.type)});
  }

  // The screen with its colours once its text shows every needle.
  std::string colouredScreenWith(const std::vector<std::string>& needles) {
    auto screen = tmux->waitFor(
        [&](const std::string& s) {
          const std::string shown = text::decodeCells(s).text();
          for (const auto& needle : needles) {
            if (!e2e::shows(shown, needle)) return false;
          }
          return true;
        },
        20s, true);
    EXPECT_TRUE(screen) << screen.error().message();
    return screen ? *screen : "";
  }

  // Measures the screen and checks it; what it read is printed for the record.
  void expectReadable(const std::string& what, const std::string& captured) {
    const TerminalCase& terminal = GetParam();
    const Reading reading = read(captured, terminal);
    std::cout << terminal.name << ", " << what << ": lowest contrast " << fmt::format("{:.2f}", reading.lowest)
              << " (" << reading.lowestAt << ")\n";
    EXPECT_GE(reading.lowest, kLeastContrast) << what << ": " << reading.lowestAt;
    if (!text::isLight(terminal.background)) {
      // On a dark terminal everything is drawn as rendered: no ground is
      // painted, the terminal's own background stays behind the text.
      EXPECT_EQ(reading.grounded, std::vector<std::string>{}) << what;
      return;
    }
    // On a light terminal the whole screen is painted: no stripe of the
    // terminal's own background shows anywhere.
    EXPECT_EQ(reading.rows, 40) << what;
    EXPECT_EQ(reading.unpainted, std::vector<std::string>{}) << what;
  }
};

TEST_P(ContrastE2E, EveryDrawnCharacterReadsAtLeastThreeToOne) {
  startOn(GetParam());
  expectReadable("main screen", colouredScreenWith({kReady}));
  send("the counter is off by one");
  expectReadable("a turn", colouredScreenWith({"Counter fixed", "All tests pass."}));
  send("/model");
  expectReadable("a panel", colouredScreenWith({"Model Routes", "MODELS  2", "alpha-model"}));
}

INSTANTIATE_TEST_SUITE_P(Terminals, ContrastE2E, ::testing::ValuesIn(kTerminals),
                         [](const auto& info) { return std::string(info.param.name); });

// On a terminal of 16 colours, the selected row stands apart from the
// terminal's background and its text reads on it.
class SixteenColoursE2E : public TmuxClientTest {};

TEST_F(SixteenColoursE2E, TheSelectionShows) {
  start(scenarioFile("tour.json"), kQuietEnvironment, {"set -g default-terminal xterm"});
  send("/model");
  auto screen = tmux->waitFor([](const std::string& s) { return shows(text::decodeCells(s).text(), "MODELS  2"); },
                              20s, true);
  ASSERT_TRUE(screen) << screen.error().message();
  const text::Cell selected = cellOf(*screen, "alpha-model");
  EXPECT_EQ(selected.background, text::SgrColor::basic(8)) << "bright black behind the selected row";
  EXPECT_GE(text::contrastRatio(shown(selected.foreground, kWhite), shown(selected.background, kBlack)),
            kLeastContrast)
      << selected.foreground.toString();
}

}  // namespace
}  // namespace ozmira::e2e
