/*
 * Checks the plugins, skills and applications panels at two levels: the panel structs are compared
 * for wording and fallbacks, and the rendered modal strings are decoded into a cell grid and
 * compared by text, colour and position. The fixture gives each test a fresh model on a 120 x 40
 * screen, and the tests set lists, selection, loading flags and failure texts on it directly
 * before rendering. Row numbers in the assertions are absolute screen rows, so they hold for that
 * size only: the frame starts at row 7, its body at row 12 and the first entry at row 14.
 */
#include "tui/config/extension_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "tui/config/extension_test_support.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_cells::cellOf;
using testing_cells::rectRows;

class ExtensionViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed profile keeps the comparisons with palette colours independent of the terminal the
    // tests run in.
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    // Large enough for the full 100 x 26 rectangle, whose corner is then ((120 - 100) / 2, (40 -
    // 26) / 2) = (10, 7).
    m.width = 120;
    m.height = 40;
  }

  // Cuts the whole screen rather than the modal, so an index into the result is a screen row.
  std::vector<std::string> rows(const std::string& view) {
    return rectRows(text::decodeCells(view), 0, 0, static_cast<int>(m.width), static_cast<int>(m.height));
  }

  // Looks at one row at a time: a needle broken over two rows is not found, so a match also proves
  // that the text stayed on one line.
  bool shows(const std::string& view, const std::string& needle) {
    for (const std::string& row : rows(view)) {
      if (row.find(needle) != std::string::npos) return true;
    }
    return false;
  }

  // Must stay declared before m, which is built from its transport; members are constructed in
  // this order and destroyed in reverse.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

// Compares the complete frame, so a change to padding, legend or the position counter fails here
// first. The middle entry is selected to show that its note pushes the next entry down: Linter
// starts on row 19 instead of 18.
TEST_F(ExtensionViewTest, PluginsGoldenAt120x40) {
  // The second plugin has an empty name and falls back to its id, and its status replaces the
  // default word after "off".
  m.plugins = {testing_extensions::plugin("git", true, "Git tools"), testing_extensions::plugin("web", false, "", "crashed"),
               testing_extensions::plugin("lint", true, "Linter")};
  m.plugins[1].Type = "mcp";
  m.plugins[1].Version = "1.2";
  // The surrounding blanks and the line break must be trimmed away, or the note would be indented
  // further or spill onto another row.
  m.plugins[1].Description = "  Fetches pages\n";
  m.pluginsIndex = 1;
  const text::CellGrid grid = text::decodeCells(pluginsModalView(m));
  // A 100 x 26 rectangle at (10, 7): 94 content cells, a window of 7.
  const std::vector<std::string> want = {
      "╭──────────────────────────────────────────────────────────────────────────────────────────────────╮",
      "│                                                                                                  │",
      "│  Plugins                                                                                         │",
      "│  Enable, disable, or reload installed plugins                                                    │",
      "│                                                                                                  │",
      "│  3 plugin(s) · 2 enabled                                                                         │",
      "│                                                                                                  │",
      "│  Git tools  on · enabled                                                                         │",
      "│      git                                                                                         │",
      "│  web  off · crashed                                                                              │",
      "│      web · mcp · v1.2                                                                            │",
      "│      Fetches pages                                                                               │",
      "│  Linter  on · enabled                                                                            │",
      "│      lint                                                                                        │",
      "│                                                                                                  │",
      "│                                                                                                  │",
      "│                                                                                                  │",
      "│                                                                                                  │",
      "│                                                                                                  │",
      "│                                                                                                  │",
      "│                                                                                                  │",
      "│                                                                                                  │",
      "│                                                                                                  │",
      "│  ↑↓ select   enter toggle   e enable   d disable   R reload   r refresh   esc close        2/3   │",
      "│                                                                                                  │",
      "╰──────────────────────────────────────────────────────────────────────────────────────────────────╯",
  };
  EXPECT_EQ(rectRows(grid, 10, 7, 100, 26), want);
  // Row 12 is the frame's top row 7 plus five rows of border, padding, title, subtitle and blank.
  EXPECT_EQ(cellOf(grid, 12, "3 plugin(s)").foreground, text::SgrColor::of(colorAccent));
  EXPECT_FALSE(cellOf(grid, 12, "3 plugin(s)").bold);
  // The selection is recognised by its background, while an entry that is not selected has its
  // name in the muted colour.
  EXPECT_EQ(cellOf(grid, 16, "web").background, text::SgrColor::of(colorSelectionBackground));
  EXPECT_EQ(cellOf(grid, 14, "Git tools").foreground, text::SgrColor::of(colorMuted));
}

// Compares entries before layout, where each optional part is either present with its separator or
// left out. Each panel has a case with most parts filled or a case that falls back, so a stray " ·
// " or an empty note shows up as a difference.
TEST_F(ExtensionViewTest, RowsOfEachPanel) {
  struct Case {
    managerEntry got;
    managerEntry want;
  };
  // A name and status of one space count as missing: the name becomes the id and the status is
  // derived from the enabled flag, giving "off · disabled".
  protocol::Plugin plugin = testing_extensions::plugin("p1", false, " ", " ");
  plugin.Type = "builtin";
  protocol::Skill skill = testing_extensions::skill("review", true);
  skill.Status = "loaded";
  skill.Version = "2";
  skill.WhenToUse = "before merging";
  protocol::Skill bare = testing_extensions::skill("bare", false);
  // One instance has no id of its own and is listed by application and number as "notes.2"; the
  // other is listed by its id, "n-3".
  protocol::Application app =
      testing_extensions::application("notes", {testing_extensions::instance("notes", 2, ""), testing_extensions::instance("notes", 3, "n-3")});
  app.Name = "Notes";
  app.Runtime = "python";
  app.Version = "0.1";
  // Disabling adds a word to the detail line but leaves the badge alone, which still counts the
  // two open instances.
  app.IsEnabled = false;
  app.Description = "Keeps notes";
  m.plugins = {plugin};
  m.skills = {skill, bare};
  m.applications = {app, testing_extensions::application("calc")};
  const managerPanel plugins = pluginsPanel(m), skills = skillsPanel(m), apps = appsPanel(m);
  const Case cases[] = {
      {plugins.entries[0], {"p1", "off · disabled", "p1 · builtin", {}}},
      {skills.entries[0], {"review", "active", "loaded · v2", {"before merging"}}},
      {skills.entries[1], {"bare", "inactive", "skill", {}}},
      {apps.entries[0], {"Notes", "2 open", "notes · python · v0.1 · disabled", {"Keeps notes", "instances: notes.2, n-3"}}},
      {apps.entries[1], {"calc", "closed", "calc", {}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.name, c.want.name);
    EXPECT_EQ(c.got.badge, c.want.badge) << c.want.name;
    EXPECT_EQ(c.got.detail, c.want.detail) << c.want.name;
    EXPECT_EQ(c.got.notes, c.want.notes) << c.want.name;
  }
  // The headers count the whole list. For applications the second number is the sum of instances,
  // 2 + 0, not the number of applications that are open.
  EXPECT_EQ(plugins.countHeader, "1 plugin(s) · 0 enabled");
  EXPECT_EQ(skills.countHeader, "2 skill(s) · 1 active");
  EXPECT_EQ(apps.countHeader, "2 app(s) · 2 open instance(s)");
}

// The fixture's model starts without a chain, which reads as the main chain; a set id is trimmed
// before it goes into the sentence.
TEST_F(ExtensionViewTest, TheSkillsSubtitleNamesTheChain) {
  EXPECT_EQ(skillsPanel(m).subtitle, "Activate or deactivate skills for main chain");
  m.chainID = " c-42 ";
  EXPECT_EQ(skillsPanel(m).subtitle, "Activate or deactivate skills for chain c-42");
}

// Runs the three panels through one table of view functions and pointers to the model's loading
// flags. The lists are empty during the loop, which is the condition for either text to appear.
TEST_F(ExtensionViewTest, LoadingAndEmptyTexts) {
  struct Case {
    std::string (*view)(const Model&);
    bool Model::*loading;
    const char* loadingText;
    const char* emptyText;
  };
  const Case cases[] = {
      {pluginsModalView, &Model::pluginsLoading, "Loading plugins...", "No plugins installed."},
      {skillsModalView, &Model::skillsLoading, "Loading skills...", "No skills available."},
      {appsModalView, &Model::appsLoading, "Loading applications...",
       "No applications installed. Use /apps install <path>."},
  };
  for (const Case& c : cases) {
    m.*c.loading = true;
    EXPECT_TRUE(shows(c.view(m), c.loadingText)) << c.loadingText;
    // The shortened legend is checked while loading, when there is no row for the selection and
    // toggle keys to act on.
    EXPECT_TRUE(shows(c.view(m), "r refresh   esc close")) << c.loadingText;
    m.*c.loading = false;
    EXPECT_TRUE(shows(c.view(m), c.emptyText)) << c.emptyText;
  }
  // A list that loads again keeps showing its rows.
  m.plugins = testing_extensions::plugins(2);
  m.pluginsLoading = true;
  EXPECT_TRUE(shows(pluginsModalView(m), "2 plugin(s) · 1 enabled"));
  EXPECT_FALSE(shows(pluginsModalView(m), "Loading plugins..."));
}

// A list that failed to load says so in red instead of calling itself
// empty; loading again shows the loading text, and any rows hide it.
TEST_F(ExtensionViewTest, AFailedLoadShowsItsFailureInsteadOfTheEmptyText) {
  // The failure text and loading flag are reached through member pointers, so the same sequence of
  // states is checked for each panel.
  struct Case {
    std::string (*view)(const Model&);
    std::string Model::*failure;
    bool Model::*loading;
    const char* emptyText;
  };
  const Case cases[] = {
      {pluginsModalView, &Model::pluginsLoadFailure, &Model::pluginsLoading, "No plugins installed."},
      {skillsModalView, &Model::skillsLoadFailure, &Model::skillsLoading, "No skills available."},
      {appsModalView, &Model::appsLoadFailure, &Model::appsLoading, "No applications installed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emptyText);
    // Holds a line break and a colour sequence to show that failure text is sanitised like entry
    // text: the break becomes a space and the sequence disappears.
    m.*c.failure = "Plugins load failed: broken\npipe \x1b[31m";
    const std::string view = c.view(m);
    EXPECT_TRUE(shows(view, "Plugins load failed: broken pipe")) << view;
    EXPECT_FALSE(shows(view, c.emptyText));
    EXPECT_EQ(view.find("\x1b[31m"), std::string::npos);
    EXPECT_EQ(cellOf(text::decodeCells(view), "Plugins load failed").foreground, text::SgrColor::of(colorRed));
    // The failure is still set here, so this checks precedence: loading wins over an old failure.
    m.*c.loading = true;
    EXPECT_FALSE(shows(c.view(m), "Plugins load failed"));
    m.*c.loading = false;
  }
  // The plugins failure set in the loop is still in the model; only the presence of rows keeps it
  // off the screen.
  m.plugins = testing_extensions::plugins(2);
  EXPECT_FALSE(shows(pluginsModalView(m), "Plugins load failed"));
}

// Follows the window in a list longer than the panel. With seven entries and index 10 it starts at
// 10 - 3 = 7 and ends at 13; at index 19 it stops at the list's end and starts at 20 - 7 = 13.
TEST_F(ExtensionViewTest, TwentyRowsOnFortyLines) {
  m.plugins = testing_extensions::plugins(20);
  m.pluginsIndex = 10;
  const std::string view = pluginsModalView(m);
  // Seven entries fit the rectangle, the selection in the middle.
  for (int i = 0; i < 20; ++i) {
    const bool drawn = i >= 7 && i <= 13;
    // The blanks on both sides keep "p1" from matching inside "p10" to "p19".
    EXPECT_EQ(shows(view, "  p" + std::to_string(i) + "  "), drawn) << i;
  }
  // The counter is one-based: index 10 is shown as 11.
  EXPECT_TRUE(shows(view, "11/20"));
  m.pluginsIndex = 19;
  EXPECT_TRUE(shows(pluginsModalView(m), "p13  "));
  EXPECT_TRUE(shows(pluginsModalView(m), "20/20"));
}

TEST_F(ExtensionViewTest, TheWindowFitsTheRectangle) {
  struct Case {
    int height;
    int rows;
  };
  // At 26 rows clamp(16, 5, 12) gives 12, but (26 - 12) / 2 = 7 is smaller and wins. At 14 the fit
  // is exactly 1, and at 10 it would be negative, so the minimum of one entry applies.
  for (const Case& c : {Case{26, 7}, Case{25, 6}, Case{22, 5}, Case{18, 3}, Case{16, 2}, Case{14, 1}, Case{10, 1}}) {
    EXPECT_EQ(managersListRows(c.height), c.rows) << c.height;
  }
  // An application with a description and instances, selected in a long list.
  m.applications = std::vector<protocol::Application>(
      30, testing_extensions::application("a", {testing_extensions::instance("a", 1, "a-1")}));
  // The description and the instance list give the selected entry both notes, the tallest body an
  // application can have. In a 26-row panel that is 2 + 7 * 2 + 2 = 18 lines, exactly the space
  // between the heading and the legend.
  m.applications[15].Description = "described";
  m.appsIndex = 15;
  for (int screen = 22; screen <= 40; ++screen) {
    m.height = screen;
    const modalRect rect = managersModalGeometryFor(static_cast<int>(m.width), screen);
    // The body fits its area: the frame is drawn on the rectangle.
    EXPECT_EQ(drawnModalFrame(appsModalView(m), rect), rect) << screen;
  }
}

// Entry texts come from outside the panel, and a raw line break or screen-clearing sequence would
// shift or erase the frame. Breaks and carriage returns must turn into a space, and the escape
// sequence must vanish whole, leaving "p1".
TEST_F(ExtensionViewTest, OutsideTextStaysOnItsRow) {
  m.plugins = {testing_extensions::plugin("p\x1b[2J1", true, "multi\nline", "st\ratus")};
  m.plugins[0].Description = "one\ntwo";
  const std::vector<std::string> shown = rows(pluginsModalView(m));
  EXPECT_NE(shown[14].find("multi line  on · st atus"), std::string::npos) << shown[14];
  EXPECT_NE(shown[15].find("    p1"), std::string::npos) << shown[15];
  EXPECT_NE(shown[16].find("    one two"), std::string::npos) << shown[16];
}

}  // namespace
}  // namespace ozmira::tui
