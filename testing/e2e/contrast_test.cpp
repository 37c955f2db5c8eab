// How the client reads on light and dark terminals of every colour depth.
// tmux plays the terminal: its window style is the terminal's own colours,
// and it answers the client's background query with them. One client per
// terminal walks the main screen, an agent's turn and every panel; each
// screen is read cell by cell with its colours, and each drawn character's
// contrast (WCAG) is measured against what stands behind it: the cell's own
// background, or the window style's where the cell has none. Bold text of
// one of the eight basic colours is measured both as given and in its
// bright form, as xterm and many terminals draw it.
#include <fstream>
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

// The colours a cell's text may be drawn in: bold text of a basic colour
// (0..7) in its bright form (8..15) too.
std::vector<text::Rgb> drawnForegrounds(const text::Cell& cell, text::Rgb terminals) {
  const text::SgrColor& fg = cell.foreground;
  const bool basic = fg.kind == text::SgrColor::Kind::Basic || fg.kind == text::SgrColor::Kind::Indexed;
  if (cell.bold && basic && fg.index < 8) return {shown(fg, terminals), text::ansiValue(fg.index + 8)};
  return {shown(fg, terminals)};
}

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
      const std::vector<text::Rgb> drawn = drawnForegrounds(cell, terminal.foreground);
      for (std::size_t form = 0; form < drawn.size(); ++form) {
        const double ratio = text::contrastRatio(drawn[form], shown(cell.background, terminal.background));
        if (ratio >= reading.lowest) continue;
        reading.lowest = ratio;
        reading.lowestAt = fmt::format("{:?} at row {} column {}, {}{} on {}", cell.glyph, row, column,
                                       cell.foreground.toString(), form > 0 ? " (bold, drawn bright)" : "",
                                       cell.background.toString());
      }
    }
  }
  return reading;
}

// The tour's scenario with what the panels list and edit (panels.json).
nlohmann::json walkScenario() {
  nlohmann::json scenario = scenarioFile("tour.json");
  const nlohmann::json panels = scenarioFile("panels.json");
  if (scenario.is_object() && panels.is_object()) scenario["methods"].update(panels["methods"]);
  return scenario;
}

class ContrastE2E : public TmuxClientTest, public ::testing::WithParamInterface<TerminalCase> {
 protected:
  void startOn(const TerminalCase& terminal) {
    std::vector<std::string> env = {kQuietEnvironment.begin(), kQuietEnvironment.end()};
    if (terminal.trueColor) env.push_back("COLORTERM=truecolor");
    const auto hex = [](text::Rgb c) { return text::Color::rgb(c.r, c.g, c.b).toHex(); };
    start(walkScenario(), env,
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
    EXPECT_TRUE(screen) << what_ << ": " << screen.error().message();
    return screen ? *screen : "";
  }

  // Measures the screen once it shows every needle and checks it; what it
  // read is printed for the record.
  void look(const std::string& what, const std::vector<std::string>& needles) {
    what_ = what;
    const std::string captured = colouredScreenWith(needles);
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

  // Closes what is open with the keys, and waits until the mark it showed
  // has gone.
  void leave(const std::vector<std::string>& keys, const std::string& mark) {
    press(keys);
    expectGone(mark);
  }

  // The last screen looked at, named in a wait that timed out.
  std::string what_;
};

TEST_P(ContrastE2E, EveryDrawnCharacterReadsAtLeastThreeToOne) {
  startOn(GetParam());
  look("main screen", {kReady});
  send("the counter is off by one");
  look("a turn", {"Counter fixed", "All tests pass."});

  send("/model");
  look("model routes", {"Model Routes", "MODELS  2", "alpha-model"});
  leave({"Escape"}, "Model Routes");

  press({"C-g"});
  look("settings with boolean rows", {"Ozmira Settings", "Stream replies", " ON ", " OFF "});
  press({"Right"});
  look("settings with secrets", {"Upstream key", " SET ", " EMPTY "});
  leave({"Escape"}, "Ozmira Settings");

  send("/memory");
  look("memory", {"Episodic & cognition learning", "Learning · Cognition Learning", " OFF "});
  leave({"Escape"}, "Episodic & cognition learning");

  press({"C-p"});
  look("providers", {"Model Providers", "https://api.acme.test/v1", "Backup"});
  press({"n"});
  look("the provider form", {"New Provider"});
  leave({"Escape"}, "New Provider");
  expectScreen("Model Providers");
  leave({"Escape"}, "Model Providers");

  send("/runtime");
  look("runtimes", {"Runtimes", "1 runtime(s) · active local"});
  press({"a"});
  look("the runtime form", {"Add Runtime", "Direct HTTP(S) Ozmira API"});
  leave({"Escape"}, "Add Runtime");
  expectScreen("1 runtime(s) · active local");
  leave({"Escape"}, "Local and remote Ozmira attach targets");

  send("/plugins");
  look("plugins", {"2 plugin(s) · 1 enabled", "web  off · crashed"});
  leave({"Escape"}, "Enable, disable, or reload installed plugins");

  send("/skills");
  look("skills", {"2 skill(s) · 1 active", "before merging"});
  leave({"Escape"}, "Activate or deactivate skills");

  send("/apps");
  look("applications", {"2 app(s) · 1 open instance(s)", "calc · disabled"});
  leave({"Escape"}, "Open or close installed applications");

  send("/context");
  look("project context", {"/w/sub/CLAUDE.md", "fingerprint f00dfeed99"});
  leave({"Escape"}, "/w/sub/CLAUDE.md");

  send("/version");
  look("version", {"Version / Update", "Ozmira Rude build"});
  leave({"Escape"}, "Version / Update");

  send("/help");
  look("help", {"Commands & Shortcuts", "/shutdown"});
  leave({"Escape"}, "Commands & Shortcuts");

  press({"C-r"});
  look("sessions", {"Current project sessions are shown first", "Port the lexer"});
  leave({"Escape"}, "Current project sessions are shown first");

  press({"C-f"});
  look("activity", {"Grouped thinking, tools, results, and conversation events", "Ozmira response"});
  leave({"Escape", "Escape"}, "Grouped thinking, tools, results, and conversation events");

  const std::string notes = tmux->dir() + "/notes.md";
  std::ofstream(notes) << "# Notes\n";
  send("/attach " + notes);
  look("an attachment in the composer", {"Attached 1 file(s)", "click for details"});
  send("/attachments");
  look("attachments", {"Review everything that will be sent with the next message", "1/1"});
  press({"Enter"});
  look("an attachment's details", {"Attachment Details", "RECOMMENDED HANDLING"});
  leave({"Escape"}, "Attachment Details");
  leave({"Escape"}, "Review everything that will be sent with the next message");

  send("/shutdown");
  look("the shutdown question", {"Shut down Ozmira?"});
  leave({"Escape"}, "Shut down Ozmira?");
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
