/*
 * Renders the model-routes panel from a hand-filled Model and checks the result as screen cells:
 * whole frames, single body rows and the colours of chosen cells. A test fills the state, sets
 * cursors or search fields directly, then calls the fixture's readers, which store the screen size
 * in the model, render the view and cut the wanted part out. The frame's position is read from the
 * drawn output, because the frame can be taller than its planned rectangle. No key handling runs
 * here, so a state that keys would produce is set by hand.
 */
#include "tui/catalog/model_routes_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "tui/catalog/catalog.h"
#include "tui/catalog/catalog_test_support.h"
#include "tui/catalog/model_cursors.h"
#include "tui/catalog/model_routes_geometry.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_catalog::model;
using testing_catalog::provider;
using testing_cells::rectRows;

// One Model serves a whole test, so what one step changes is still there for the next, including
// the width and height that the readers write.
class ModelRoutesPanelTest : public ::testing::Test {
 protected:
  // The style checks compare exact colours, so full colour is set before each test and not left to
  // an earlier setting.
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }

  // Two providers; the first has a tools model, a tools and vision model
  // (thinking's current one) and a plain one; the second one model.
  void catalog() {
    // The arguments are the model id, the provider id, the name and the vision flag; tools support
    // is set apart. Only fast-coder gets an upstream id and a protocol, which the detail line of
    // an unassigned purpose prints.
    protocol::Model fast = model(11, 5, "fast-coder");
    fast.SupportsTools = true;
    fast.UpstreamModelID = "acme/fast-coder-2025";
    fast.Protocol = "openai";
    protocol::Model seer = model(12, 5, "seer-large", true);
    seer.SupportsTools = true;
    // Provider 5 owns three of these and provider 7 one, the counts that stand beside Acme Cloud
    // and Beta.
    m.models = {fast, seer, model(13, 5, "plain"), model(21, 7, "remote")};
    m.providers = {provider(5, "Acme Cloud"), provider(7, "Beta")};
    m.current = seer;
    // Opened last, once the lists and the current model are in place: the picker starts in the
    // models column on seer-large, which is why the wide golden ends in 2/3.
    openModelPicker(m);
  }

  // The view takes its size from the model, so the size is stored first, and it stays there after
  // the call.
  text::CellGrid screen(int width, int height) {
    m.width = width;
    m.height = height;
    return text::decodeCells(modelModalView(m));
  }

  // The frame as drawn on the panel's own screen.
  modalRect frameRect(int width, int height) {
    m.width = width;
    m.height = height;
    // The geometry is only the planned rectangle, and the drawn frame may be a row taller and
    // start higher. At 80 x 24 with providers it has 19 rows from row 2, where the card without
    // providers has 18 from row 3.
    return drawnModalFrame(modelModalView(m), modelModalGeometryFor(width, height));
  }

  // The panel's frame as drawn, glyphs only.
  std::vector<std::string> frame(int width, int height) {
    // The cells and the rectangle come from two renders of the same state at the same size, so
    // their coordinates agree; nothing may change m between them.
    const text::CellGrid grid = screen(width, height);
    const modalRect rect = frameRect(width, height);
    return rectRows(grid, rect.left, rect.top, rect.width, rect.height);
  }

  // One body row of the panel (row 0 is the search line), trailing blanks cut.
  std::string bodyRow(int row, int width = 200, int height = 60) {
    const text::CellGrid grid = screen(width, height);
    const modalRect rect = frameRect(width, height);
    // The body begins 3 cells in (border, two blanks) and 5 rows down (border, blank, title,
    // description, blank). At 200 x 60 the frame is at column 48, row 15, so body row 0 is screen
    // row 20 from column 51, 104 - 6 = 98 cells wide.
    std::string line = rectRows(grid, rect.left + 3, rect.top + 5 + row, rect.width - 6, 1)[0];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }

  // The purpose the cursor is on, by name.
  void selectPurpose(std::string_view purpose) {
    // A purpose that is not in the list leaves the index as it was and fails nothing, so the list
    // must be filled first and the text must match exactly.
    for (size_t i = 0; i < m.modelPurposes.size(); ++i) {
      if (m.modelPurposes[i].Purpose == purpose) m.modelPurposeIndex = static_cast<int64_t>(i);
    }
  }

  // Declared before m, which is built from its transport: members are initialised in declaration
  // order and destroyed in reverse.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

// Body rows at 200 x 60.
constexpr int kSearchRow = 0, kHeaderRow = 2, kFirstRow = 3, kDetailRow = 20;

// Five frame rows above and three below enclose a body of 21: search, blank, headers, 16 column
// rows, blank and detail, 29 in all. The ✓ marks what is assigned, while 2/3 is the cursor's place
// among the provider's models; here both point at seer-large.
TEST_F(ModelRoutesPanelTest, GoldenOnAWideScreen) {
  catalog();
  const std::vector<std::string> want = {
      "╭──────────────────────────────────────────────────────────────────────────────────────────────────────╮",
      "│                                                                                                      │",
      "│  Model Routes                                                                                        │",
      "│  Primary reasoning, coding, and tool-use model                                                       │",
      "│                                                                                                      │",
      "│  ⌕  Press / to search thinking models                                                                │",
      "│                                                                                                      │",
      "│  PURPOSES                   PROVIDERS                  ▸ MODELS  3                                   │",
      "│   ✓ Thinking              │   Acme Cloud          3  │    fast-coder  tools                          │",
      "│     Multimodal            │   Beta                1  │  ✓ seer-large  tools·vision                   │",
      "│     Compression           │                          │    plain                                      │",
      "│     Importance            │                          │                                               │",
      "│     Memory Narrative      │                          │                                               │",
      "│     Memory Generator      │                          │                                               │",
      "│     Episode Extract       │                          │                                               │",
      "│     Cognition Extract     │                          │                                               │",
      "│     Recall Summary        │                          │                                               │",
      "│     Auto Recall Query     │                          │                                               │",
      "│     Auto Recall Refine    │                          │                                               │",
      "│     Cognition Dedup       │                          │                                               │",
      "│     Step Experience       │                          │                                               │",
      "│     Task Experience       │                          │                                               │",
      "│     Operation Detail      │                          │                                               │",
      "│     Tool Validator        │                          │                                               │",
      "│                                                                                                      │",
      "│  ✓  Thinking · seer-large   highlight seer-large   currently assigned                                │",
      "│  ←→ column   ↑↓ move   tab focus   enter assign   / search   esc close   2/3                         │",
      "│                                                                                                      │",
      "╰──────────────────────────────────────────────────────────────────────────────────────────────────────╯",
  };
  EXPECT_EQ(frame(200, 60), want);
}

// The body has 66 - 6 = 60 cells and the columns need 64. A name too long for its column ends in
// dots, as seer... does, while the finished line is cut at the edge without dots, so tools·vision
// loses its last four cells.
TEST_F(ModelRoutesPanelTest, OnEightyByTwentyFourLinesAreCutNotWrapped) {
  catalog();
  // The columns are four cells wider than the body: the models column loses
  // its end, names and tags are cut inside it, and the frame grows by the
  // one body row its area lacks.
  const std::vector<std::string> want = {
      "╭────────────────────────────────────────────────────────────────╮",
      "│                                                                │",
      "│  Model Routes                                                  │",
      "│  Primary reasoning, coding, and tool-use model                 │",
      "│                                                                │",
      "│  ⌕  Press / to search thinking models                          │",
      "│                                                                │",
      "│  PURPOSES           PROVIDERS            ▸ MODELS  3           │",
      "│   ✓ Thinking      │   Acme Cloud    3  │    fast-coder  tools  │",
      "│     Multimodal    │   Beta          1  │  ✓ seer...  tools·vi  │",
      "│     Compression   │                    │    plain              │",
      "│     Importance    │                    │                       │",
      "│     Memory Nar... │                    │                       │",
      "│     Memory Gen... │                    │                       │",
      "│                                                                │",
      "│  ✓  Thinking · seer-large   highlight seer-large   currently   │",
      "│  ←→ column   ↑↓ move   tab focus   enter assign   / searc...   │",
      "│                                                                │",
      "╰────────────────────────────────────────────────────────────────╯",
  };
  EXPECT_EQ(frame(80, 24), want);
}

// With providers the body (search line, blank, headers, column rows, blank,
// detail line) is on most screens one row more than the frame's body area:
// the frame grows by it and is centred again. The card without providers fits.
TEST_F(ModelRoutesPanelTest, TheFrameAsDrawn) {
  // The frame is given as left, top, width and height. Eight of its rows lie outside the body, so
  // 19 rows at 80 x 24 leave 11: five fixed ones and 6 column rows. Centring then gives a top of
  // (24 - 19) / 2 = 2. At 120 x 30 the same sum is 21 - 8 - 5 = 8 column rows.
  struct Case {
    int width, height;
    bool providers;
    modalRect frame;
  };
  const Case cases[] = {
      {200, 60, true, {48, 15, 104, 29}},  // 16 rows: the body fits
      {80, 24, true, {7, 2, 66, 19}},      // 6 rows: one row more than the area
      {80, 24, false, {7, 3, 66, 18}},     // the card fits
      {120, 30, true, {9, 4, 102, 21}},
  };
  for (const Case& c : cases) {
    // Only the providers go: in the third case the models of the earlier rounds are still held, so
    // it is the missing providers alone that bring up the card.
    m.providers.clear();
    if (c.providers) catalog();
    EXPECT_EQ(frameRect(c.width, c.height), c.frame) << c.width << "x" << c.height;
  }
}

// The fixture's new model has no providers, so the card is drawn without catalog() and without
// opening the picker.
TEST_F(ModelRoutesPanelTest, TheCardWithoutProviders) {
  const std::vector<std::string> want = {
      "╭────────────────────────────────────────────────────────────────╮",
      "│                                                                │",
      "│  Choose Model                                                  │",
      "│  Configure a provider before selecting its models              │",
      "│                                                                │",
      "│                                                                │",
      "│                               ◇                                │",
      "│                                                                │",
      "│                    No providers configured                     │",
      "│         Add an OpenAI-compatible, OpenAI Responses, or         │",
      "│      Anthropic provider. Ozmira Rude will then show only       │",
      "│                  that provider's models here.                  │",
      "│                                                                │",
      "│                     p  Configure Provider                      │",
      "│                                                                │",
      "│  p / enter configure provider   r refresh   esc close   ·...   │",
      "│                                                                │",
      "╰────────────────────────────────────────────────────────────────╯",
  };
  EXPECT_EQ(frame(80, 24), want);
  const text::CellGrid grid = screen(80, 24);
  // These are screen rows, not body rows: the frame starts at row 3, the button is 13 rows into it
  // and the diamond 6, which gives 16 and 9.
  const text::Cell& button = testing_cells::cellOf(grid, 16, "p  Configure");
  EXPECT_EQ(button.background, text::SgrColor::of(colorBlue));
  EXPECT_TRUE(button.bold);
  EXPECT_EQ(testing_cells::cellOf(grid, 9, "◇").foreground, text::SgrColor::of(colorAccent));
}

// An assigned purpose names its model first and then the highlighted one; an unassigned purpose
// shows the highlighted model's upstream id, id and protocol. Provider index 5 is past the two
// providers, so none is highlighted: the assigned model is still named, but not while searching.
// The multimodal purpose lists vision models only, and Beta's one model has no vision, so its list
// is empty without a search text.
TEST_F(ModelRoutesPanelTest, EveryDetailLine) {
  struct Case {
    const char* name;
    const char* purpose;
    int64_t provider, model;
    const char* search;
    bool searching;
    const char* detail;
  };
  const Case cases[] = {
      {"assigned, highlighted", "brain_thinking", 0, 1, "", false,
       "✓  Thinking · seer-large   highlight seer-large   currently assigned"},
      {"assigned, another highlighted", "brain_thinking", 0, 0, "", false,
       "✓  Thinking · seer-large   highlight fast-coder   enter assign"},
      {"none assigned", "context_compression", 0, 0, "", false,
       "Compression · acme/fast-coder-2025   id 11   openai   enter assign"},
      {"no vision models", "tool_multimodal", 1, 0, "", false,
       "No vision-capable models in Beta   ·   r refresh   ·   /provider edit"},
      {"nothing matches", "context_compression", 0, 0, "zzz", false,
       "No models available in Acme Cloud   ·   r refresh   ·   /provider edit"},
      {"no provider, assigned", "brain_thinking", 5, 0, "", false, "✓  Thinking · seer-large"},
      {"no provider, searching", "brain_thinking", 5, 0, "", true, "Thinking · no model selected"},
      {"no provider, none assigned", "context_compression", 5, 0, "", false, "Compression · no model selected"},
  };
  for (const Case& c : cases) {
    // The catalog is rebuilt first in each round, because opening the picker places the cursors
    // itself and would undo the values set below.
    catalog();
    selectPurpose(c.purpose);
    m.modelProviderIndex = c.provider;
    m.modelIndex = c.model;
    m.modelSearch.setValue(c.search);
    m.modelSearching = c.searching;
    EXPECT_EQ(bodyRow(kDetailRow), c.detail) << c.name;
  }
}

TEST_F(ModelRoutesPanelTest, HeadersRowsAndSelectionStyles) {
  catalog();
  // Column 1 is the providers; the marker leaves MODELS, where the picker put it.
  m.modelColumnFocus = 1;
  const text::CellGrid grid = screen(200, 60);
  const modalRect rect = frameRect(200, 60);
  const int top = rect.top + 5, left = rect.left + 3;
  EXPECT_EQ(bodyRow(kHeaderRow), "PURPOSES                   ▸ PROVIDERS                MODELS  3");
  const text::Cell& header = grid.at(top + kHeaderRow, left);
  EXPECT_TRUE(header.bold);
  EXPECT_EQ(header.foreground, text::SgrColor::of(colorMuted));
  // Only the focused column shows its cursor row selected.
  const text::Cell& provider = testing_cells::cellOf(grid, top + kFirstRow, "Acme Cloud");
  EXPECT_EQ(provider.background, text::SgrColor::of(colorSelectionBackground));
  EXPECT_TRUE(provider.bold);
  const text::Cell& purpose = testing_cells::cellOf(grid, top + kFirstRow, "Thinking");
  EXPECT_EQ(purpose.background, text::SgrColor());
  EXPECT_EQ(purpose.foreground, text::SgrColor::of(colorMuted));
  // seer-large is the highlighted model and the assigned one, yet it gets no selection background
  // while the focus is in another column.
  const text::Cell& model = testing_cells::cellOf(grid, top + kFirstRow + 1, "seer-large");
  EXPECT_EQ(model.background, text::SgrColor());
  // Cells 0 to 23 belong to the purpose and cell 24 is a blank, so the divider is at offset 25.
  EXPECT_EQ(grid.at(top + kFirstRow, left + 25).glyph, "│");  // the divider after the 24 purpose cells
  EXPECT_EQ(grid.at(top + kFirstRow, left + 25).foreground, text::SgrColor::of(colorDim));
}

TEST_F(ModelRoutesPanelTest, TheSearchLine) {
  catalog();
  EXPECT_EQ(bodyRow(kSearchRow), "⌕  Press / to search thinking models");
  m.modelSearching = true;
  m.modelSearch.focus();
  // Only the start is compared, since the input follows it with a look of its own. Both size() and
  // substr count bytes, so the multi-byte symbol does not upset the cut.
  EXPECT_EQ(bodyRow(kSearchRow).substr(0, std::string("⌕  Search  ").size()), "⌕  Search  ");
  m.modelSearch.setValue("seer");
  m.modelSearching = false;  // a search left with esc keeps its line and its filter
  m.modelSearch.blur();
  EXPECT_EQ(bodyRow(kSearchRow), "⌕  Search  seer");
  // The header counts the models left by the filter: of Acme Cloud's three only seer-large
  // contains the text.
  EXPECT_EQ(bodyRow(kHeaderRow), "PURPOSES                   PROVIDERS                  ▸ MODELS  1");
  m.modelSearch.setValue("zzz");
  EXPECT_TRUE(bodyRow(kFirstRow).ends_with("│   No matching models")) << bodyRow(kFirstRow);
  m.modelSearch.reset();
  // With the text gone and the search not active the line is back in its idle look; top + 5 is
  // body row 0.
  EXPECT_EQ(testing_cells::cellOf(screen(200, 60), frameRect(200, 60).top + 5, "⌕").foreground,
            text::SgrColor::of(colorDim));
}

// Text made of blanks counts as missing: the label falls back to Purpose, in lower case on the
// search line, and the description to a general sentence.
TEST_F(ModelRoutesPanelTest, BlankLabelsAndDescriptions) {
  catalog();
  protocol::ModelPurpose sent;
  sent.Purpose = "brain_thinking";
  sent.Label = "   ";
  sent.Description = " ";
  m.modelPurposes = {sent};
  // The list was replaced after the picker had opened, so it has to be completed again by hand
  // before index 0 is used. The purpose sent carries no model of its own, yet the detail line
  // below names the current one.
  ensureModelPurposes(m);
  m.modelPurposeIndex = 0;
  m.modelProviderIndex = 9;  // none highlighted
  EXPECT_EQ(bodyRow(kSearchRow), "⌕  Press / to search purpose models");
  EXPECT_EQ(bodyRow(kDetailRow), "✓  Purpose · seer-large");
  // Frame row 3 is the description line; the rest of it is padding, so its start is enough.
  EXPECT_TRUE(frame(200, 60)[3].starts_with("│  Models are scoped to the selected provider   "));
}

TEST_F(ModelRoutesPanelTest, OutsideNamesAreSanitisedOntoTheirRow) {
  catalog();
  // The escape sequence disappears and the line break turns into one blank, which keeps the name
  // on its row. In these literals a hex escape ends at the first character that is no hex digit:
  // the brackets and the hyphen.
  m.providers[0].Name = "Evil\x1b[2J\nCloud";
  m.models[0].DisplayName = "fast\x1b]0;title\x07-coder";
  m.modelPurposes[0].Label = "Thi\rnking";
  const std::string view = modelModalView(m);
  // The raw text is searched because decoding into cells consumes escape sequences. The view has
  // colour sequences of its own, so the test looks for these two and not for a bare escape.
  EXPECT_EQ(view.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(view.find("\x1b]0;"), std::string::npos);
  // The label is now one cell longer than Thinking, and the divider still stands at offset 25: the
  // padding is measured on the sanitised text.
  EXPECT_EQ(bodyRow(kFirstRow), " ✓ Thi nking             │   Evil Cloud          3  │    fast-coder  tools");
}

}  // namespace
}  // namespace ozmira::tui
