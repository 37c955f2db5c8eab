/*
 * Checks the provider panel through its public functions: the drawn frame, the sizes, and what
 * keys, clicks and the wheel do to the model. Keys and clicks are judged by the labels of the
 * returned commands together with mode and providerIndex. Most cases set an index by hand, also
 * one beyond the list, to show that nothing is then selected. Rows in the frame tests count from
 * the panel's top, while the colour checks count from the screen's top, three rows higher.
 */
#include "tui/catalog/provider_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "tui/catalog/catalog_test_support.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;
using testing_catalog::model;
using testing_catalog::provider;
using testing_cells::rectRows;

// Rebuilt for each test, so the provider list starts out as the new model has it and a test fills
// in what it needs.
class ProviderPanelTest : public ::testing::Test {
 protected:
  // TrueColor lets the style checks compare exact palette colours. At 80 by 24 the panel is 66 by
  // 18 cells, the size the drawn frames below are written for.
  void SetUp() override {
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    m.width = 80;
    m.height = 24;
  }

  // The first provider has stray blanks and upper case in its protocol and blanks round its
  // health, to show that the panel tidies both. The second is disabled, which gives it the hollow
  // mark in the list. Assigning the whole list also undoes earlier changes.
  void twoProviders() {
    protocol::Provider acme = provider(5, "Acme Cloud");
    acme.Protocol = "OPENAI_RESPONSES ";
    acme.APIBase = "https://api.acme.test/v1";
    acme.CredentialConfigured = true;
    acme.ModelCount = 12;
    acme.HealthState = " healthy ";
    protocol::Provider local = provider(7, "Local");
    local.Protocol = "ollama";
    local.Enabled = false;
    m.providers = {acme, local};
  }

  // Passes the drawn screen along with the computed rectangle to find the panel, then crops the
  // decoded cells to it.
  std::vector<std::string> frame() {
    const std::string screen = providerModalView(m);
    const text::CellGrid grid = text::decodeCells(screen);
    const modalRect rect =
        drawnModalFrame(screen, providerModalGeometryFor(static_cast<int>(m.width), static_cast<int>(m.height)));
    return rectRows(grid, rect.left, rect.top, rect.width, rect.height);
  }

  Labels key(const std::string& name) { return labels(handleProviderManagerKey(m, term::makeKey(name))); }

  // Comes before the model, which is built from its transport and is destroyed first.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

// Compares whole frames, so a shift of one cell anywhere fails. The columns add up to the body: 24
// for the list, 3 for the divider and 33 for the details make 60.
TEST_F(ProviderPanelTest, GoldenWithDetailsAndWithoutProviders) {
  twoProviders();
  // The list keeps 24 cells, the detail column 33: the buttons' line is cut
  // at the body's edge.
  const std::vector<std::string> details = {
      "╭────────────────────────────────────────────────────────────────╮",
      "│                                                                │",
      "│  Model Providers                                               │",
      "│  Maintain upstream endpoints and credentials                   │",
      "│                                                                │",
      "│    ●  Acme Cloud          │ Acme Cloud                         │",
      "│    ○  Local               │                                    │",
      "│                           │ Protocol   openai response         │",
      "│                           │ Endpoint   https://api.acme.te...  │",
      "│                           │ API key    Configured              │",
      "│                           │ Models     12                      │",
      "│                           │ Health     healthy                 │",
      "│                           │ Enabled    true                    │",
      "│                           │                                    │",
      "│                           │ [ Enter ] Edit   [ S ] Sync   [ N  │",
      "│  ↑↓ select   enter edit   n new   s sync   r refresh   es...   │",
      "│                                                                │",
      "╰────────────────────────────────────────────────────────────────╯",
  };
  EXPECT_EQ(frame(), details);
  // Without providers the new button moves up to the third body row, and clicks depend on that
  // position too.
  m.providers.clear();
  const std::vector<std::string> none = {
      "╭────────────────────────────────────────────────────────────────╮",
      "│                                                                │",
      "│  Model Providers                                               │",
      "│  Maintain upstream endpoints and credentials                   │",
      "│                                                                │",
      "│    No providers           │ No providers configured yet.       │",
      "│                           │                                    │",
      "│                           │ [ N ] New Provider                 │",
      "│                           │                                    │",
      "│                           │                                    │",
      "│                           │                                    │",
      "│                           │                                    │",
      "│                           │                                    │",
      "│                                                                │",
      "│                                                                │",
      "│  ↑↓ select   enter edit   n new   s sync   r refresh   es...   │",
      "│                                                                │",
      "╰────────────────────────────────────────────────────────────────╯",
  };
  EXPECT_EQ(frame(), none);
}

TEST_F(ProviderPanelTest, DetailsOfADerivedProviderAndTheSelectionStyle) {
  // There is a model on channel 9 but no provider for it, so the panel has to make one up from the
  // model. Its unknown fields show their fallbacks, and the model count stays 0 although a model
  // refers to it.
  m.models = {model(1, 9)};
  m.models[0].Protocol = "custom-proto";
  openProviderManager(m);  // derives "Provider 9"
  const std::vector<std::string> rows = frame();
  EXPECT_TRUE(rows[7].find("Protocol   custom-proto") != std::string::npos) << rows[7];
  EXPECT_TRUE(rows[8].find("Endpoint   ") != std::string::npos) << rows[8];
  EXPECT_TRUE(rows[9].find("API key    Not configured") != std::string::npos) << rows[9];
  EXPECT_TRUE(rows[10].find("Models     0") != std::string::npos) << rows[10];
  EXPECT_TRUE(rows[11].find("Health     unknown") != std::string::npos) << rows[11];
  EXPECT_TRUE(rows[12].find("Enabled    true") != std::string::npos) << rows[12];
  // Screen rows here: the panel starts at 3, so the first list entry is on row 3 + 5 = 8 and the
  // buttons on row 3 + 14 = 17.
  const text::CellGrid grid = text::decodeCells(providerModalView(m));
  EXPECT_EQ(testing_cells::cellOf(grid, 8, "●").background, text::SgrColor::of(colorSelectionBackground));
  EXPECT_EQ(testing_cells::cellOf(grid, 17, "[ Enter ]").foreground, text::SgrColor::of(colorAccent));
  EXPECT_EQ(testing_cells::cellOf(grid, 17, "[ S ]").foreground, text::SgrColor::of(colorMuted));
}

TEST_F(ProviderPanelTest, OutsideTextIsSanitisedAndNoCredentialIsDrawn) {
  twoProviders();
  // The clear-screen sequence must vanish and the line break become a blank, so the name still
  // fits one row as "Evil Name".
  m.providers[0].Name = "Evil\x1b[2J\nName";
  m.providers[0].APIBase = "https://x\x1b]0;t\x07.test";
  // The raw output is searched, because a control sequence that got through would not show up
  // among the decoded cells.
  const std::string view = providerModalView(m);
  EXPECT_EQ(view.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(view.find("\x1b]0;"), std::string::npos);
  const std::vector<std::string> rows = frame();
  EXPECT_TRUE(rows[5].find("Evil Name") != std::string::npos) << rows[5];
  EXPECT_TRUE(rows[8].find("https://x.test") != std::string::npos) << rows[8];
}

TEST(ProviderPanelGeometry, RectangleListAndDetail) {
  struct Case {
    int width, height;
    modalRect rect;
    providerPanelLayout layout;
  };
  // For 200 by 60 the panel is 116 wide: (116 - 6) / 3 = 36 is held to 34 for the list, 116 - 34 -
  // 9 = 73 remain for the details, and 24 - 10 = 14 rows are listed. For 60 by 20 the sums give 16
  // and 23, so the floors 24 and 28 apply.
  const Case cases[] = {
      {80, 24, {7, 3, 66, 18}, {24, 33, 8}},     // the body is exactly 60 cells
      {200, 60, {42, 18, 116, 24}, {34, 73, 14}},
      {60, 20, {2, 2, 56, 16}, {24, 28, 6}},     // the floors
  };
  for (const Case& c : cases) {
    const modalRect rect = providerModalGeometryFor(c.width, c.height);
    EXPECT_EQ(rect, c.rect) << c.width << "x" << c.height;
    EXPECT_EQ(providerPanelLayoutFor(rect), c.layout) << c.width << "x" << c.height;
  }
}

TEST_F(ProviderPanelTest, OpeningLandsOnTheCurrentModelsProvider) {
  twoProviders();
  m.providerIndex = 0;
  // Leftovers of a form, set so that the checks after opening can show they are cleared.
  m.providerCreating = true;
  m.providerEditID = 5;
  // The current model's channel is 7, the ID of the second provider, so the selection must move
  // from 0 to 1.
  m.current = model(3, 7);
  openProviderManager(m);
  EXPECT_EQ(m.mode, modeProvider);
  EXPECT_EQ(m.providerIndex, 1);
  EXPECT_FALSE(m.providerCreating);
  EXPECT_EQ(m.providerEditID, 0u);
  m.current = model(3, 99);  // no such provider: the cursor stays
  openProviderManager(m);
  EXPECT_EQ(m.providerIndex, 1);
}

TEST_F(ProviderPanelTest, Keys) {
  struct Case {
    const char* key;
    int64_t index;  // providerIndex before
    Labels cmd;
    tui::mode mode;
    int64_t wantIndex;
  };
  // Index 5 lies beyond the two providers: enter and sync must then leave everything as it was,
  // without pulling the index back into the list.
  const Case cases[] = {
      {"j", 1, {}, modeProvider, 0},  // wraps
      {"up", 0, {}, modeProvider, 1},
      {"e", 1, {}, modeProviderForm, 1},
      {"enter", 0, {}, modeProviderForm, 0},
      {"enter", 5, {}, modeProvider, 5},  // nothing selected: nothing
      {"n", 0, {}, modeProviderForm, 0},
      {"s", 0, {"syncProvider"}, modeProvider, 0},
      {"s", 5, {}, modeProvider, 5},
      {"r", 0, {"loadCatalog"}, modeProvider, 0},
      {"x", 0, {}, modeProvider, 0},
      {"q", 0, {}, modeMain, 0},
      {"esc", 0, {}, modeMain, 0},
  };
  for (const Case& c : cases) {
    twoProviders();
    m.mode = modeProvider;
    // The sync case sets busy, which would make a later sync return nothing.
    m.busy = false;
    m.providerIndex = c.index;
    EXPECT_EQ(key(c.key), c.cmd) << c.key;
    EXPECT_EQ(m.mode, c.mode) << c.key;
    EXPECT_EQ(m.providerIndex, c.wantIndex) << c.key;
  }
  // Edit and new in a row: the first stores ID 7 and the second must clear it, or the new
  // provider's form would still point at an existing one.
  twoProviders();
  m.mode = modeProvider;
  m.busy = false;
  m.providerIndex = 1;
  key("e");
  EXPECT_FALSE(m.providerCreating);
  EXPECT_EQ(m.providerEditID, 7u);
  m.mode = modeProvider;
  key("n");
  EXPECT_TRUE(m.providerCreating);
  EXPECT_EQ(m.providerEditID, 0u);
}

// Busy stops a second sync but not a refresh, which replaces the status text even while the sync
// is under way.
TEST_F(ProviderPanelTest, ASyncAtATime) {
  twoProviders();
  m.mode = modeProvider;
  EXPECT_EQ(key("s"), Labels{"syncProvider"});
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "Syncing models from Acme Cloud...");
  EXPECT_EQ(key("s"), Labels{});  // the second press finds busy set
  EXPECT_EQ(key("r"), Labels{"loadCatalog"});  // a refresh is never refused
  EXPECT_EQ(m.status, "Refreshing providers...");
}

TEST_F(ProviderPanelTest, ClicksOnTheListAndTheButtons) {
  m.width = 200;
  m.height = 60;  // list 34 cells, 14 rows; the detail column starts at 37
  // More providers than rows, so the list is scrolled and a clicked row differs from the entry's
  // index.
  for (uint64_t i = 0; i < 20; ++i) m.providers.push_back(provider(i + 1, "P" + std::to_string(i)));
  const modalRect rect = providerModalGeometryFor(200, 60);
  struct Case {
    int column, row;
    Labels cmd;
    tui::mode mode;
    int64_t wantIndex;
    bool creating = false;
  };
  // With 20 entries and 14 rows, 20 - 14 = 6 is the last start that fills the window, so row 0 is
  // entry 6 and row 13 is entry 19. On the button row, cells 0 to 16 edit, 17 to 29 sync, and
  // those from 30 on create, even far right of the text.
  const Case cases[] = {
      {0, 0, {}, modeProvider, 6},           // the window of 14 around 14 starts at 6
      {33, 13, {}, modeProvider, 19},
      {10, 14, {}, modeProvider, 14},        // below the list rows
      {34, 9, {}, modeProvider, 14},         // the divider
      {37 + 0, 9, {}, modeProviderForm, 14},  // "[ Enter ] Edit"
      {37 + 15, 9, {}, modeProviderForm, 14},  // the blanks after it edit too
      {37 + 17, 9, {"syncProvider"}, modeProvider, 14},
      {37 + 29, 9, {"syncProvider"}, modeProvider, 14},
      {37 + 31, 9, {}, modeProviderForm, 14, true},  // "[ N ] New"
      {37 + 60, 9, {}, modeProviderForm, 14, true},
      {37 + 5, 8, {}, modeProvider, 14},     // not the button row
  };
  for (const Case& c : cases) {
    m.mode = modeProvider;
    m.busy = false;
    // List clicks move the selection and with it the window, so it is put back to 14 for each
    // case.
    m.providerIndex = 14;
    m.providerCreating = false;
    EXPECT_EQ(labels(handleProviderMouse(m, rect, c.column, c.row)), c.cmd) << c.column << "," << c.row;
    EXPECT_EQ(m.mode, c.mode) << c.column << "," << c.row;
    EXPECT_EQ(m.providerIndex, c.wantIndex) << c.column << "," << c.row;
    EXPECT_EQ(m.providerCreating, c.creating) << c.column << "," << c.row;
  }
  // With nothing selected the usual button row is dead, and only the row of the new button
  // responds.
  m.providers.clear();
  m.mode = modeProvider;
  EXPECT_EQ(labels(handleProviderMouse(m, rect, 40, 9)), Labels{});
  EXPECT_EQ(m.mode, modeProvider);
  handleProviderMouse(m, rect, 40, 2);  // "[ N ] New Provider"
  EXPECT_EQ(m.mode, modeProviderForm);
  EXPECT_TRUE(m.providerCreating);
}

// Three steps from the first of two entries stop at the last one, where the arrow keys would wrap
// round.
TEST_F(ProviderPanelTest, TheWheelStepsClamped) {
  twoProviders();
  handleProviderWheel(m, +3);
  EXPECT_EQ(m.providerIndex, 1);
  handleProviderWheel(m, -3);
  EXPECT_EQ(m.providerIndex, 0);
}

}  // namespace
}  // namespace ozmira::tui
