/*
 * Checks the slash-command palette from composer text to drawn rows. The text goes in through
 * m.input, commandSuggestions turns it into rows of command names or argument values, and
 * m.commandIndex picks the highlighted one. The same model then feeds the row count, the
 * completion and the view. Colour and column checks decode the rendered string into a cell grid
 * instead of comparing escape sequences.
 */
#include "tui/shell/command_palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "text/lines.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/conversation_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_cells::columnOf;
using Strings = std::vector<std::string>;

class CommandPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }

  // Overwrites the composer text on the shared model and leaves the rest alone, so one test can
  // run many inputs against the same chains and sessions.
  Strings labelsFor(const std::string& composer) {
    m.input.setValue(composer);
    Strings out;
    for (const commandCompletion& row : commandSuggestions(m)) out.push_back(row.Label);
    return out;
  }

  // Must stay above m: members are initialized in declaration order, and m's initializer calls
  // peer.transport().
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST(CommandNameSuggestions, PrefixOfTheNameInTableOrder) {
  const auto all = commandNameSuggestions("/");
  ASSERT_EQ(all.size(), slashCommandSpecs.size());
  for (size_t i = 0; i < all.size(); ++i) {
    const slashCommandSpec& spec = slashCommandSpecs[i];
    EXPECT_EQ(all[i].Label, spec.name);
    EXPECT_EQ(all[i].Execute, spec.name);
    EXPECT_EQ(all[i].Description, spec.description);
    // A command with an argument completes to its name and a blank, so the
    // argument's rows come next.
    EXPECT_EQ(all[i].Value, std::string(spec.name) + (spec.takesArgument ? " " : "")) << spec.name;
  }
  EXPECT_EQ(all.front().Label, "/resume");
  EXPECT_EQ(all.back().Label, "/quit");

  struct Case {
    const char* prefix;
    Strings names;
  };
  // Matching ignores case and outer blanks, and results keep the table's order instead of being
  // sorted: "/co" puts /context after /copy.
  const Case cases[] = {
      {"/RES", {"/resume"}},
      {" /mo ", {"/model"}},
      {"/co", {"/config", "/copy", "/context"}},
      {"/app", {"/apps", "/applications", "/app"}},
      {"/attach", {"/attach", "/attachments"}},
      {"/xyz", {}},
      {"resume", {}},  // the slash is part of the name
  };
  for (const Case& c : cases) {
    Strings names;
    for (const auto& row : commandNameSuggestions(c.prefix)) names.push_back(row.Label);
    EXPECT_EQ(names, c.names) << c.prefix;
  }
}

TEST_F(CommandPaletteTest, TheComposerTextPicksTheStage) {
  struct Case {
    const char* composer;
    Strings labels;
  };
  // Without a blank after the command the rows are names; once a blank or tab follows, the rest
  // filters that command's arguments. The filter also looks at descriptions and the command text,
  // not just at labels.
  const Case cases[] = {
      {"/he", {"/help"}},
      {" \t/HE", {"/help"}},                   // leading blanks and tabs, any case
      {"/copy ", {"last response", "latest code block"}},
      {"/COPY\tco", {"last response", "latest code block"}},  // both hold "co" ("/copy")
      {"/copy code", {"latest code block"}},
      {"/copy  LAST ", {"last response"}},
      {"/copy zzz", {}},
      {"/update ", {"check", "apply"}},
      {"/update registry", {"check"}},        // its description
      {"/update re-run", {"apply"}},
      {"/help now", {}},                       // no argument rows
      {"/nothing x", {}},
      {"/copy \nlast", {}},                    // two lines: no palette
      {"/he\n", {}},
      {"say /help", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(labelsFor(c.composer), c.labels) << c.composer;
}

TEST_F(CommandPaletteTest, ResumeRowsAreTheResumableChains) {
  m.sessions = {testing_conversation::session("s1", "c1", "Parser work")};
  protocol::Chain main = testing_conversation::chain("main", "s0");
  main.IsMain = true;
  protocol::Chain kid = testing_conversation::chain("c2", "s1", "c1");
  // A stored depth of 3 appears as "depth 2" in the row's description.
  kid.Depth = 3;
  kid.InCurrentCWD = true;
  // Four chains go in and two rows come out: the main chain and the one with an empty session id
  // are left out.
  m.chains = {testing_conversation::chain("c1", "s1"), main, testing_conversation::chain("loose", ""), kid};

  m.input.setValue("/resume ");
  const auto rows = commandSuggestions(m);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (commandCompletion{"/resume c1", "/resume c1", "Parser work", "session"}));
  EXPECT_EQ(rows[1],
            (commandCompletion{"/resume c2", "/resume c2", "work on c2", "subagent · depth 2 · current project"}));

  EXPECT_EQ(labelsFor("/resume PARSER"), Strings{"Parser work"});  // the label
  EXPECT_EQ(labelsFor("/resume c2"), Strings{"work on c2"});       // the chain id
  EXPECT_EQ(labelsFor("/resume s1"), (Strings{"Parser work", "work on c2"}));  // the session id
  EXPECT_EQ(labelsFor("/resume main"), Strings{});
}

TEST_F(CommandPaletteTest, HighlightClampAndComplete) {
  m.input.setValue("/co");  // three rows
  // With three rows, 40 reads as row 2 and -3 as row 0. highlightedCommand copes with a stale
  // index by itself; clampCommandIndex writes the corrected value back.
  m.commandIndex = 40;
  EXPECT_EQ(highlightedCommand(m)->Label, "/context");
  EXPECT_EQ(commandPaletteRows(m), 3);
  clampCommandIndex(m);
  EXPECT_EQ(m.commandIndex, 2);
  m.commandIndex = -3;
  EXPECT_EQ(highlightedCommand(m)->Label, "/config");

  m.input.setValue("/");
  EXPECT_EQ(commandPaletteRows(m), 5);  // 34 rows, 5 on screen

  m.input.setValue("hello");
  m.commandIndex = 2;
  EXPECT_FALSE(highlightedCommand(m));
  clampCommandIndex(m);
  EXPECT_EQ(m.commandIndex, 0);
  EXPECT_EQ(commandPaletteRows(m), 0);

  // Sets up a history walk in progress. Completing must end it: the index returns to 2, the
  // history's size, and the saved text is dropped.
  m.promptHistory = {"one", "two"};
  m.historyIndex = 0;
  m.historyScratch = "typed";
  m.commandIndex = 1;
  completeCommand(m, {"/config ", "/config", "/config", ""});
  EXPECT_EQ(m.input.value(), "/config ");
  EXPECT_EQ(m.commandIndex, 0);
  EXPECT_EQ(m.historyIndex, 2);
  EXPECT_EQ(m.historyScratch, "");
  m.input.insertString("x");  // the cursor is at the end
  EXPECT_EQ(m.input.value(), "/config x");
}

TEST_F(CommandPaletteTest, ViewColumnsAtEveryWidthStayOneLinePerRow) {
  m.input.setValue("/");
  struct Case {
    int width;
    int descriptionColumn;  // label column + 2
    const char* secondRow;  // "/model" and its description, cut
  };
  // The description starts after a 2-cell margin and the label column. At width 20 that is 2 + 14
  // = 16, which leaves 4 cells, so just "Choo" survives. At width 12 no description shows, and -1
  // skips the column check.
  const Case cases[] = {
      {120, 2 + 34, "  /model                            Choose a model inside a provider"},
      {30, 2 + 14, "  /model        Choose a ... "},  // a third would be 10; description room 12
      {20, 2 + 14, "  /model        Choo"},           // room 8, cut again at the width
      {12, -1, "  /model    "},
  };
  for (const Case& c : cases) {
    const std::string view = commandPaletteView(m, c.width);
    const auto lines = text::splitLines(view);
    ASSERT_EQ(lines.size(), 5u) << c.width;
    for (std::string_view line : lines) EXPECT_EQ(text::stringWidth(line), c.width) << c.width;
    EXPECT_EQ(std::string(text::strip(lines[1])).substr(0, std::string(c.secondRow).size()), c.secondRow)
        << c.width;
    if (c.descriptionColumn > 0) {
      const text::CellGrid grid = text::decodeCells(view);
      EXPECT_EQ(columnOf(grid, 1, "Cho"), c.descriptionColumn) << c.width;
    }
  }
}

TEST_F(CommandPaletteTest, ViewStylesTheHighlightedRowAcrossTheWidth) {
  m.input.setValue("/co");
  m.commandIndex = 1;
  const text::CellGrid grid = text::decodeCells(commandPaletteView(m, 60));
  ASSERT_EQ(grid.height(), 3);
  EXPECT_EQ(grid.text(0).substr(0, 9), "  /config");
  // The marker is one cell but three bytes in UTF-8, so the prefix length comes from the string's
  // size, not from a cell count.
  EXPECT_EQ(grid.text(1).substr(0, std::string("› /copy").size()), "› /copy");
  for (int col : {0, 5, 30, 59}) {
    EXPECT_EQ(grid.at(1, col).background, text::SgrColor::of(colorSelectionBackground)) << col;
  }
  EXPECT_EQ(grid.at(1, 0).foreground, text::SgrColor::of(colorText));
  const text::Cell& label = grid.at(1, 2);
  EXPECT_TRUE(label.bold);
  EXPECT_EQ(label.foreground, text::SgrColor::of(colorAccent));
  EXPECT_EQ(testing_cells::cellOf(grid, 1, "Copy latest").foreground, text::SgrColor::of(colorMuted));
  EXPECT_EQ(grid.at(0, 5).background, text::SgrColor());
  EXPECT_TRUE(grid.at(0, 2).bold);
}

TEST_F(CommandPaletteTest, TheWindowKeepsTheHighlightInView) {
  for (int i = 0; i < 7; ++i) m.chains.push_back(testing_conversation::chain("c" + std::to_string(i), "s"));
  m.input.setValue("/resume ");
  struct Case {
    int index;
    int first, last;
  };
  // Five of the seven rows show. The window starts two rows above the highlight, held between 0
  // and 2: index 3 starts at 1, while index 6 would start at 4 but stops at 2.
  for (const Case& c : {Case{0, 0, 4}, Case{3, 1, 5}, Case{6, 2, 6}}) {
    m.commandIndex = c.index;
    // Kept in a named string because the lines split from it are views into its text.
    const std::string view = text::strip(commandPaletteView(m, 60));
    const auto lines = text::splitLines(view);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines.front().find("work on c" + std::to_string(c.first)), std::string::npos) << c.index;
    EXPECT_NE(lines.back().find("work on c" + std::to_string(c.last)), std::string::npos) << c.index;
    // The highlight's screen row is its index minus the first visible row, 3 - 1 = 2 in the middle
    // case. The marker and its blank take four bytes.
    EXPECT_EQ(lines[static_cast<size_t>(c.index - c.first)].substr(0, 4), "› ") << c.index;
  }
}

TEST_F(CommandPaletteTest, NoRowsNoView) {
  m.input.setValue("plain text");
  EXPECT_EQ(commandPaletteView(m, 60), "");
}

}  // namespace
}  // namespace ozmira::tui
