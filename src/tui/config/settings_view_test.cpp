/*
 * Checks the settings panel by rendering it into a grid of cells and comparing text, positions and
 * colours. The fixture opens the panel on the shared schema, and a test then changes the model
 * directly and draws again, since a screen follows from the model's state. Two golden screens pin
 * the whole layout; the remaining tests look for a text anywhere, or at fixed rows and columns
 * derived from the 120 x 40 layout. Row helpers such as labels, badges and hints are also called
 * directly.
 */
#include "tui/config/settings_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "tui/config/auth_token_row.h"
#include "tui/config/settings_keys.h"
#include "tui/config/settings_test_support.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_cells::cellOf;
using testing_cells::columnOf;
using testing_cells::rectRows;

// Removes the escape sequences, so a label can be compared by its text alone.
std::string plain(const std::string& styled) { return text::strip(styled); }

class SettingsViewTest : public ::testing::Test {
 protected:
  // Colours are compared with exact palette values, so the profile is set to true colour before
  // anything is drawn. The schema goes in before the panel is opened, so it opens on a filled
  // list.
  void SetUp() override {
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    m.settingsModules = testing_settings::settingsSchema();
    openSettings(m, "");
  }

  // The size is stored in the model, because the view reads it from there. In the grid, at() takes
  // the row first and then the column.
  text::CellGrid screen(int width, int height) {
    m.width = width;
    m.height = height;
    return text::decodeCells(settingsModalView(m));
  }

  // The screen's rows as text, for the screens whose whole content matters.
  std::vector<std::string> rows(int width, int height) { return rectRows(screen(width, height), 0, 0, width, height); }

  // The needle has to lie within one row, so wrapped or shortened text is not found. The screen is
  // drawn again on each call and shows changes made just before.
  bool onScreen(int width, int height, const std::string& needle) {
    for (const std::string& row : rows(width, height)) {
      if (row.find(needle) != std::string::npos) return true;
    }
    return false;
  }

  // Reads the schema's own modules, indexes 0 to 2. The token's module is added while drawing and
  // cannot be reached through here.
  settingsEntry entry(int module, int field) {
    const protocol::ConfigModule& mod = m.settingsModules[static_cast<size_t>(module)];
    return {module, field, mod.Module, mod.Title, mod.Fields[static_cast<size_t>(field)]};
  }

  // The peer has to stand before the model: members are built in this order and the model's
  // initialiser uses the peer's transport. They are destroyed in reverse, so the peer outlives the
  // model.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(SettingsViewTest, GoldenAt120x40) {
  // The panel is centred: (120 - 102) / 2 gives column 9 and (40 - 30) / 2 gives row 5. Content
  // starts three cells further in, at column 12, and the first list line is row 13.
  const text::CellGrid grid = screen(120, 40);
  // A 102 x 30 panel at (9, 5): 96 content cells, 13 list lines, a module
  // column of 24 and a field column of 69.
  const std::vector<std::string> want = {
      "╭────────────────────────────────────────────────────────────────────────────────────────────────────╮",
      "│                                                                                                    │",
      "│  Ozmira Settings                                                                                   │",
      "│  Core runtime behaviour                                                                            │",
      "│                                                                                                    │",
      "│  ⌕  Press / to search every module                                                                 │",
      "│                                                                                                    │",
      "│  MODULES                    SETTINGS  6                                                            │",
      "│    General             6  │    Log verbosity  log_level                                     info   │",
      "│    Provider            2  │  ✱ Turn limit per message  max_turns                              30   │",
      "│    Memory              3  │    temperature                                                   0.7   │",
      "│    Security            1  │    Stream replies  stream                                        ON    │",
      "│                           │  ✱ Extra tags  tags                                        [\"a\",\"b\"]   │",
      "│                           │  ✱ workspace                                               /srv/work   │",
      "│                           │                                                                        │",
      "│                           │                                                                        │",
      "│                           │                                                                        │",
      "│                           │                                                                        │",
      "│                           │                                                                        │",
      "│                           │                                                                        │",
      "│                           │                                                                        │",
      "│                                                                                                    │",
      "│  general.log_level   string · default info                                                         │",
      "│  Log verbosity, one of the levels                                                                  │",
      "│                                                                                                    │",
      "│  ⏎ enter edits · ←→ choose debug / info / warn · ⏎ saves                                           │",
      "│                                                                                                    │",
      "│  ←→ module   ↑↓ setting   enter edit   / search   esc close   1/6                                  │",
      "│                                                                                                    │",
      "╰────────────────────────────────────────────────────────────────────────────────────────────────────╯",
  };
  EXPECT_EQ(rectRows(grid, 9, 5, 102, 30), want);
  // The current module and the selected row are highlighted; the others are muted.
  EXPECT_EQ(grid.at(13, 12).background, text::SgrColor::of(colorSelectionBackground));
  // Row 14 holds the second module, which is not the current one, so it keeps the default
  // background.
  EXPECT_EQ(grid.at(14, 12).background, text::SgrColor());
  // The field column starts at 12 + 24 + 3 = 39, so column 40 lies inside the selected field row.
  EXPECT_EQ(grid.at(13, 40).background, text::SgrColor::of(colorSelectionBackground));
  // The turn limit is 30 against a default of 20, so its row carries the modified mark.
  EXPECT_EQ(cellOf(grid, 14, "✱").foreground, text::SgrColor::of(colorAccent));
  EXPECT_EQ(cellOf(grid, 13, "log_level").foreground, text::SgrColor::of(colorText));  // a selected row is plain
  EXPECT_EQ(cellOf(grid, 14, "max_turns").foreground, text::SgrColor::of(colorDim));
  EXPECT_EQ(cellOf(grid, 16, "ON").background, text::SgrColor::of(colorGreen));
  EXPECT_EQ(cellOf(grid, 12, "MODULES").foreground, text::SgrColor::of(colorMuted));
  EXPECT_TRUE(cellOf(grid, 12, "MODULES").bold);
}

TEST_F(SettingsViewTest, GoldenAt80x24TheFrameGrowsToHoldTheContent) {
  // The standard 66 x 18 panel: 13 content lines where 10 fit, so the frame
  // is 21 rows tall and starts on row 1.
  m.settingsModuleIndex = 1;
  // Selecting the second field leaves the API key's row unselected, so its modified mark and badge
  // are drawn in their usual form beside a selected row whose label and value are both shortened.
  m.settingsFieldIndex = 1;
  const std::vector<std::string> want = {
      "╭────────────────────────────────────────────────────────────────╮",
      "│                                                                │",
      "│  Ozmira Settings                                               │",
      "│  Live Ozmira runtime configuration · saved values apply im...  │",
      "│                                                                │",
      "│  ⌕  Press / to search every module                             │",
      "│                                                                │",
      "│  MODULES              SETTINGS  2                              │",
      "│    General       6  │  ✱ Upstream key  api_key          SET    │",
      "│    Provider      2  │    Upstream base URL ... https://ap...   │",
      "│    Memory        3  │                                          │",
      "│    Security      1  │                                          │",
      "│                     │                                          │",
      "│                                                                │",
      "│  provider.base_url   string · default https://api.example      │",
      "│  Upstream base URL                                             │",
      "│                                                                │",
      "│  ⏎ enter edits · type the new value · ⏎ saves · esc cancels    │",
      "│  ←→ module   ↑↓ setting   enter edit   / search   esc clo...   │",
      "│                                                                │",
      "╰────────────────────────────────────────────────────────────────╯",
  };
  // Column 7 is (80 - 66) / 2 and row 1 is (24 - 21) / 2, rounded down. The 60 content cells split
  // into 18 for modules, 3 for the divider and 39 for fields. This module has no description, so
  // the general subtitle appears, cut to 60 cells.
  EXPECT_EQ(rectRows(screen(80, 24), 7, 1, 66, 21), want);
}

TEST_F(SettingsViewTest, ASecretsValueAndDefaultAreNeverDrawn) {
  m.settingsModuleIndex = 1;
  // With the first row selected the detail pane describes the secret itself; with the second it
  // describes another field while the secret's row is still listed. Both are drawn at two sizes,
  // since shortening must not bring a part of the value out.
  for (int row : {0, 1}) {
    m.settingsFieldIndex = row;
    for (auto [w, h] : {std::pair{120, 40}, std::pair{80, 24}}) {
      // Value and default both contain this marker, so a leak of either one fails here.
      EXPECT_FALSE(onScreen(w, h, "SECRET")) << row;
      EXPECT_FALSE(onScreen(w, h, "sk-")) << row;
    }
  }
  m.settingsFieldIndex = 0;
  // The detail line tells that a default exists without showing it.
  EXPECT_TRUE(onScreen(120, 40, "provider.api_key   string · secret · default SET"));
  EXPECT_TRUE(onScreen(120, 40, "⏎ enter edits · type the new secret (hidden) · ⏎ saves · empty clears"));
  // Its editor masks what is typed.
  beginSettingsEdit(m);
  m.settingsInput.setValue("sk-typed");
  EXPECT_FALSE(onScreen(120, 40, "sk-"));
  // Eight typed characters give eight bullets, so the length shows but not the text.
  EXPECT_TRUE(onScreen(120, 40, "> ••••••••"));
}

TEST_F(SettingsViewTest, ValueBadges) {
  struct Case {
    const char* type;
    bool secret;
    base::json::Value value;
    const char* text;
    text::Color foreground;
    text::Color background;  // colorDarkBackground: none
    bool bold;
  };
  // A blank secret counts as empty, and the text "no" on a boolean field reads as off. Values
  // without a badge are drawn plainly: 1e6 in decimal, and null as a dim dash.
  const Case cases[] = {
      {"string", true, "x", " SET ", colorDarkBackground, colorGreen, true},
      {"string", true, "  ", " EMPTY ", colorMuted, colorSelectionBackground, false},
      {"boolean", false, true, " ON ", colorDarkBackground, colorGreen, true},
      {"boolean", false, "no", " OFF ", colorMuted, colorSelectionBackground, true},
      {"number", false, 1e6, "1000000", colorMuted, colorDarkBackground, false},
      {"string", false, nullptr, "-", colorDim, colorDarkBackground, false},
  };
  for (const Case& c : cases) {
    protocol::ConfigField f;
    f.Type = c.type;
    f.Secret = c.secret;
    f.Value = c.value;
    const std::string badge = settingsValueCell(f);
    EXPECT_EQ(plain(badge), c.text);
    const text::CellGrid cells = text::decodeCells(badge);
    // The dark background in the table means that the badge sets none, so the default colour is
    // expected in its place.
    const text::SgrColor background =
        c.background == colorDarkBackground ? text::SgrColor() : text::SgrColor::of(c.background);
    EXPECT_EQ(cells.at(0, 0).background, background) << c.text;
    EXPECT_EQ(cells.at(0, 0).bold, c.bold) << c.text;
    // Badges with a background begin with a blank, so the text colour is taken from the first
    // letter in cell 1.
    const int first = c.text[0] == ' ' ? 1 : 0;
    EXPECT_EQ(cells.at(0, first).foreground, text::SgrColor::of(c.foreground)) << c.text;
    // The contrast helper has to report at least 3.0 for the letter, so a palette change that
    // makes a badge hard to read fails here.
    EXPECT_GE(testing_cells::leastContrast(cells.at(0, first)), 3.0) << c.text;
  }
}

TEST_F(SettingsViewTest, TitlesComeFromTheFirstClauseOfTheDescription) {
  struct Case {
    const char* text;
    const char* clause;
  };
  // The earliest separator wins: in the second case the colon cuts before the semicolon. The
  // full-width stop needs no blank after it, whereas the point inside "v1.5" does not cut because
  // no blank follows.
  const Case cases[] = {
      {"  Log verbosity, one of the levels ", "Log verbosity"},
      {"Limit: per turn; see docs", "Limit"},
      {"A sentence. Another", "A sentence"},
      {"v1.5 of the model", "v1.5 of the model"},  // ". " only, not "."
      {"日志级别。更多", "日志级别"},
      {", leading comma then; semicolon", ", leading comma then"},  // a separator first counts as absent
      {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(firstDescriptionClause(c.text), c.clause) << c.text;
  protocol::ConfigField f;
  // With no description the title is used, trimmed. Once a description is set, it takes precedence
  // even though the title is still there.
  f.Title = "  Fallback  ";
  EXPECT_EQ(settingsFieldTitle(f), "Fallback");
  f.Description = "From here, not the title";
  EXPECT_EQ(settingsFieldTitle(f), "From here");
}

TEST_F(SettingsViewTest, RowLabels) {
  const settingsEntry logLevel = entry(0, 0);  // titled "Log verbosity" by its description
  EXPECT_EQ(settingsFieldLabel(false, logLevel), "log_level");
  EXPECT_EQ(settingsFieldLabel(true, logLevel), "general.log_level");
  EXPECT_EQ(settingsRowLabelPlain(false, logLevel), "Log verbosity  log_level");
  EXPECT_EQ(plain(settingsRowLabel(false, 30, logLevel)), "Log verbosity  log_level");
  // The title takes 13 cells and the gap 2, which leaves 15 for the key: 12 characters and the
  // three dots.
  EXPECT_EQ(plain(settingsRowLabel(true, 30, logLevel)), "Log verbosity  general.log_...");
  // Here 20 - 15 leaves 5 cells, so the key is dropped instead of being shortened to a stub.
  EXPECT_EQ(plain(settingsRowLabel(false, 20, logLevel)), "Log verbosity");  // under 6 cells left for the key
  // When even the title does not fit, it is cut itself: five characters and three dots fill the 8
  // cells.
  EXPECT_EQ(plain(settingsRowLabel(false, 8, logLevel)), "Log v...");
  const settingsEntry temperature = entry(0, 2);  // its title is its key
  // The schema's title is "Temperature" and the key ends in "temperature"; the difference in case
  // does not make them two labels, so one is shown.
  EXPECT_EQ(settingsRowLabelPlain(false, temperature), "temperature");
  EXPECT_EQ(plain(settingsRowLabel(false, 8, temperature)), "tempe...");
  // A key outside its module's prefix is shown whole.
  settingsEntry stray = temperature;
  // The key holds a colour sequence and a line feed, which could restyle or break the row if drawn
  // as they are.
  stray.Field.Key = "other.key\x1b[31m\nx";
  // The field label returns the raw key; cleaning happens when the row label is put together.
  EXPECT_EQ(settingsFieldLabel(false, stray), "other.key\x1b[31m\nx");
  EXPECT_EQ(settingsRowLabelPlain(false, stray), "Temperature  other.key x");  // sanitised, on one line
}

TEST_F(SettingsViewTest, SelectedValueTexts) {
  struct Case {
    int module, field;
    bool editing;
    const char* text;
  };
  // While editing, a field with choices shows the highlighted one between arrows, and a field
  // without choices points to the pane below. Otherwise the text matches the badge or the display
  // form.
  const Case cases[] = {
      {0, 0, false, "info"},  {0, 0, true, "‹ warn ›"},           {0, 1, true, "▸ editing below"},
      {0, 3, false, "ON"},    {1, 0, false, "SET"},                {0, 5, false, "/srv/work"},
  };
  m.settingsEnumIndex = 7;  // kept to the last choice
  for (const Case& c : cases) {
    // The flag is set directly, without beginSettingsEdit, so that the out-of-range choice index
    // above stays in place for the second case.
    m.settingsEditing = c.editing;
    EXPECT_EQ(settingsSelectedValue(m, entry(c.module, c.field)), c.text);
  }
  m.settingsEditing = false;
  // The token's row is built by hand from the module list with the token added, where it stands at
  // index 3 after the three schema modules.
  settingsEntry token{3, 0, "security", "Security", settingsModulesWithAuthToken(m)[3].Fields[0]};
  // Required without Configured tells the user that something is still to be done; once
  // configured, the row shows the preview instead of the requirement.
  m.authTokenStatus.Required = true;
  EXPECT_EQ(settingsSelectedValue(m, token), "EMPTY · required");
  m.authTokenStatus.Configured = true;
  m.authTokenStatus.TokenPreview = "ab…yz";
  EXPECT_EQ(settingsSelectedValue(m, token), "SET · ab…yz");
}

TEST_F(SettingsViewTest, ActionHints) {
  protocol::ConfigField f;
  f.Type = "boolean";
  // The boolean has choices too, yet its hint speaks of switching, so the type is decided before
  // the choices.
  f.Enum = {true, false};
  EXPECT_EQ(settingsActionHint(f), "⏎ enter switches on/off and saves immediately");
  f.Type = "string";
  // The joined choices are cut to 48 cells: 30 + 3 for the first choice and its separator, 12
  // letters of the second, and 3 dots.
  f.Enum = {std::string(30, 'a'), std::string(30, 'b')};
  EXPECT_EQ(settingsActionHint(f), "⏎ enter edits · ←→ choose " + std::string(30, 'a') + " / " +
                                       std::string(12, 'b') + "... · ⏎ saves");
  f.Enum.clear();
  EXPECT_EQ(settingsActionHint(f), "⏎ enter edits · type the new value · ⏎ saves · esc cancels");
  // The type is still string and there are no choices, so the key alone brings up the token's own
  // hint.
  f.Key = std::string(kAuthTokenKey);
  EXPECT_EQ(settingsActionHint(f),
            "⏎ enter copies · c/y copies · g regenerates (confirm) · v refreshes · esc cancels");
}

TEST_F(SettingsViewTest, EditPanes) {
  // Choices: chips, the highlighted one on blue.
  beginSettingsEdit(m);
  const text::CellGrid choosing = screen(120, 40);
  // The detail pane covers rows 27 to 30: the heading stays on 27, and the editing title, the
  // chips and the hint follow. The footer is on row 32.
  EXPECT_EQ(columnOf(choosing, 28, "EDITING · choose a value"), 12);
  EXPECT_EQ(columnOf(choosing, 29, " debug    info    warn "), 12);
  EXPECT_EQ(cellOf(choosing, 29, "info").background, text::SgrColor::of(colorBlue));
  EXPECT_EQ(cellOf(choosing, 29, "debug").background, text::SgrColor());
  EXPECT_EQ(columnOf(choosing, 30, "←→ choose · ⏎ enter saves · esc cancels"), 12);
  // The field's row in the list shows the same choice as the chips.
  EXPECT_GE(columnOf(choosing, 13, "‹ info ›"), 0);
  EXPECT_GE(columnOf(choosing, 32, "enter save   esc cancel edit"), 0);
  // Text: the editor in its box, prefilled.
  m.settingsEditing = false;
  m.settingsFieldIndex = 1;
  beginSettingsEdit(m);
  const text::CellGrid typing = screen(120, 40);
  EXPECT_EQ(columnOf(typing, 28, "EDITING · type the new value"), 12);
  // The text starts at column 13, because the box begins at 12 with one blank of padding.
  EXPECT_EQ(columnOf(typing, 29, "> 30"), 13);
  EXPECT_EQ(typing.at(29, 12).background, text::SgrColor::of(colorSelectionBackground));
  // The box spans the 96 content cells: column 12 + 95 is its last cell, and the one after it has
  // the default background.
  EXPECT_EQ(typing.at(29, 12 + 95).background, text::SgrColor::of(colorSelectionBackground));
  EXPECT_EQ(typing.at(29, 12 + 96).background, text::SgrColor());
  EXPECT_GE(columnOf(typing, 14, "▸ editing below"), 0);
}

TEST_F(SettingsViewTest, SearchLinesAndEmptyLists) {
  m.settingsSearching = true;
  m.settingsSearch.focus();
  // Focused but empty, the search input shows its placeholder in place of the invitation to press
  // the slash.
  EXPECT_TRUE(onScreen(120, 40, "⌕  > key, title, or description"));
  m.settingsSearch.setValue("zzzz-no-such-setting-anywhere-at-all");
  // The query is clipped to 24 cells, which keeps 21 of its characters and adds three dots.
  EXPECT_TRUE(onScreen(120, 40, "  No settings match “zzzz-no-such-setting-...”"));
  EXPECT_TRUE(onScreen(120, 40, "MATCHES  0"));
  EXPECT_TRUE(onScreen(120, 40, "esc close   0/0"));
  // The current module has a description, but during a search the list is not about that module,
  // so the general subtitle is shown.
  EXPECT_TRUE(onScreen(120, 40, "Live Ozmira runtime configuration · saved values apply immediately"));
  // A search of blanks shows the input but filters nothing.
  m.settingsSearching = false;
  m.settingsSearch.setValue("   ");
  EXPECT_TRUE(onScreen(120, 40, "⌕  >    "));
  EXPECT_TRUE(onScreen(120, 40, "SETTINGS  6"));
  // A module without rows.
  m.settingsSearch.reset();
  // The three schema modules come first, so the added one has index 3.
  m.settingsModules.push_back({"empty", "", "", {}});
  m.settingsModuleIndex = 3;
  EXPECT_TRUE(onScreen(120, 40, "  No settings in this module"));
  EXPECT_TRUE(onScreen(120, 40, "Select a setting to inspect and edit it."));
}

TEST_F(SettingsViewTest, MatchesShowWholeKeysAndDimModules) {
  // The current module is still the first one; the matches come from the second, found by the word
  // in their descriptions.
  m.settingsSearch.setValue("upstream");
  const text::CellGrid grid = screen(120, 40);
  EXPECT_GE(columnOf(grid, 13, "Upstream key  provider.api_key"), 0);
  EXPECT_GE(columnOf(grid, 14, "Upstream base URL  provider.base_url"), 0);
  // This cell lies in the row of the current module, which would be highlighted outside a search.
  EXPECT_EQ(grid.at(13, 14).background, text::SgrColor());  // no module is highlighted
  EXPECT_EQ(cellOf(grid, 13, "General").foreground, text::SgrColor::of(colorDim));
}

TEST_F(SettingsViewTest, DescriptionsKeepTwoLines) {
  // The second insertion counts the first blank, so the words have 100, 99 and 101 letters. All
  // exceed the 96-cell pane, so wrapping has to break inside a word: 96 letters fill the first
  // line and 4 open the second.
  m.settingsModules[0].Fields[0].Description = std::string(300, 'w').insert(100, " ").insert(200, " ");
  m.settingsModules[0].Fields[1].Description.clear();
  // Three wrapped lines: the second, padded to the width, is cut to 94
  // cells with its tail.
  const text::CellGrid grid = screen(120, 40);
  EXPECT_EQ(columnOf(grid, 28, std::string(96, 'w')), 12);
  EXPECT_EQ(columnOf(grid, 29, "wwww "), 12);
  EXPECT_EQ(columnOf(grid, 29, "..."), 12 + 94 - 3);
  // The hint keeps its place below the description however long the text is, so the pane stays
  // four lines high.
  EXPECT_EQ(grid.at(30, 12).glyph, "⏎");
  m.settingsFieldIndex = 1;
  // The second field's description was cleared above; its pane says so instead of leaving a blank
  // line.
  EXPECT_TRUE(onScreen(120, 40, "No description available."));
}

TEST_F(SettingsViewTest, SubtitleFollowsTheTokenStateThenTheModule) {
  struct Case {
    bool confirming;
    const char* revealed;
    int64_t module;
    const char* subtitle;
  };
  // The first row has both a pending confirmation and a revealed token, and the confirmation wins.
  // A revealed token of blanks counts as none, so the module's text returns. Index 3 is the
  // token's module, and 9 is kept to it as the last of four.
  const Case cases[] = {
      {true, "tok", 0, "Confirm regenerate API auth token · Enter confirms · esc cancels"},
      {false, "tok", 0, "API auth token ready · press c/enter to copy · g regenerates"},
      {false, "  ", 0, "Core runtime behaviour"},
      {false, "", 1, "Live Ozmira runtime configuration · saved values apply immediately"},
      {false, "", 3, "Management API authentication and bootstrap secrets."},
      {false, "", 9, "Management API authentication and bootstrap secrets."},  // the last module
  };
  for (const Case& c : cases) {
    m.authTokenConfirming = c.confirming;
    m.authTokenRevealed = c.revealed;
    m.settingsModuleIndex = c.module;
    // The border in front ties the match to the start of a content line, so the same words further
    // along a row do not count.
    EXPECT_TRUE(onScreen(120, 40, std::string("│  ") + c.subtitle)) << c.subtitle;
  }
}

}  // namespace
}  // namespace ozmira::tui
