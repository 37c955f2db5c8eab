/*
 * Checks the provider form by opening it on a model, feeding it keys, clicks or field values, then
 * comparing the model, the labels of the returned commands and the drawn cells. Inputs are
 * addressed by index, so the tests rest on the form's input order: index 4 is the initial model of
 * a new provider but the enabled field of an existing one. The screen size picks the layout: 80 by
 * 24 draws one row an input, while 80 by 40 gives the edit form boxes. No reply is played back to
 * the model, so busy stays set after a save until a test clears it.
 */
#include "tui/catalog/provider_form.h"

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
using testing_catalog::provider;
using testing_cells::rectRows;

// GoogleTest builds a new fixture for each test, so mode, inputs and busy never carry over between
// tests. Within one test they do, which is why the table loops reopen the form for each case.
class ProviderFormTest : public ::testing::Test {
 protected:
  // The colour assertions compare exact palette colours, so the profile is set to TrueColor before
  // anything is drawn. With seven inputs, 80 by 24 gives the compact layout.
  void SetUp() override {
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    m.width = 80;
    m.height = 24;
  }

  // Carries the name and API base that a save requires, so an edit form opened on it passes the
  // checks untouched. The protocol "anthropic" appears in the form as the option "anthropic
  // message".
  protocol::Provider acme() {
    protocol::Provider p = provider(5, "Acme");
    p.Protocol = "anthropic";
    p.APIBase = "https://api.acme.test";
    return p;
  }

  // Crops the decoded screen to the rectangle computed for the current number of inputs, so the
  // form must be open before this is called: five and seven inputs give different rectangles.
  std::vector<std::string> frame() {
    const text::CellGrid grid = text::decodeCells(providerFormView(m));
    const modalRect rect = providerFormModalGeometryFor(static_cast<int>(m.width), static_cast<int>(m.height),
                                                        m.providerForm.size());
    return rectRows(grid, rect.left, rect.top, rect.width, rect.height);
  }

  // Goes straight to the form's update function, so it works whatever the model's mode is.
  Labels key(const std::string& name) { return labels(updateProviderForm(m, term::makeKey(name))); }
  // Sends one key per byte, so the text must be ASCII; a multi-byte character would arrive in
  // pieces. The returned commands are dropped.
  void type(const std::string& text) {
    for (char c : text) updateProviderForm(m, term::makeKey(std::string(1, c)));
  }

  // Declared before the model because the model is built from its transport; members are destroyed
  // in reverse order, so the peer also outlives the model.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

// Reads the raw values, not the drawn text, so a masked key would appear here in full and an empty
// input as "" and not as its placeholder.
std::vector<std::string> values(const Model& m) {
  std::vector<std::string> out;
  for (const auto& input : m.providerForm) out.push_back(input.value());
  return out;
}

// Covers what opening puts in the inputs. The second opening runs over the state left by the
// first, so it also shows that the creating flag, the edit ID and the input list are replaced.
TEST_F(ProviderFormTest, InputsForANewAndAnExistingProvider) {
  openProviderForm(m, std::nullopt);
  EXPECT_EQ(m.mode, modeProviderForm);
  EXPECT_TRUE(m.providerCreating);
  EXPECT_EQ(m.providerEditID, 0u);
  EXPECT_EQ(values(m), (std::vector<std::string>{"", "openai compatible", std::string(kDefaultProviderAPIBase), "",
                                                 "", "false", "true"}));
  EXPECT_TRUE(m.providerForm[0].focused());
  EXPECT_EQ(m.providerForm[3].echoMode, widgets::EchoMode::Password);
  EXPECT_EQ(m.providerForm[4].placeholder, "Initial model");
  EXPECT_EQ(m.providerForm[0].charLimit, 4096);

  protocol::Provider edited = acme();
  edited.Enabled = false;
  // A leftover position from an earlier form; the check further down that it is 0 shows that
  // opening resets it.
  m.providerAt = 3;
  openProviderForm(m, edited);
  EXPECT_FALSE(m.providerCreating);
  EXPECT_EQ(m.providerEditID, 5u);
  EXPECT_EQ(m.providerAt, 0);
  EXPECT_EQ(values(m), (std::vector<std::string>{"Acme", "anthropic message", "https://api.acme.test", "", "false"}));
  EXPECT_EQ(m.providerForm[3].placeholder, "Leave blank to keep the current key");
  EXPECT_EQ(m.providerForm[3].echoMode, widgets::EchoMode::Password);

  edited.Protocol = "bedrock";  // not one of the three: shown as sent
  openProviderForm(m, edited);
  EXPECT_EQ(m.providerForm[1].value(), "bedrock");
  // The protocol is still "bedrock" here, so seeing "custom type" shows that a type that is set
  // wins over the protocol.
  edited.Type = "custom type";
  openProviderForm(m, edited);
  EXPECT_EQ(m.providerForm[1].value(), "custom type");
}

TEST_F(ProviderFormTest, OptionFieldsCycleAndToggle) {
  struct Case {
    size_t field;
    const char* value;
    const char* key;
    const char* want;
  };
  // Matching ignores case and outer blanks: " OpenAI Response " is option 1, so right gives option
  // 2. Free text counts as option 0, so right gives option 1 and left wraps round to option 2.
  const Case cases[] = {
      {1, "anthropic message", "right", "openai compatible"},
      {1, "openai compatible", "left", "anthropic message"},
      {1, " OpenAI Response ", "right", "anthropic message"},
      {1, "something typed", "right", "openai response"},
      {1, "something typed", "left", "anthropic message"},
      {5, "false", "right", "true"},
      {5, "TRUE", "left", "false"},
      {5, "maybe", "right", "true"},  // unreadable counts as false
      {6, "1", "left", "false"},
      {6, "f", "right", "true"},
      {0, "Acme", "left", "Acme"},  // a text field: the cursor moves
  };
  for (const Case& c : cases) {
    openProviderForm(m, std::nullopt);
    // Only the index is set and the focus is not moved, so the option cases show that left and
    // right go by providerAt.
    m.providerAt = static_cast<int64_t>(c.field);
    m.providerForm[c.field].setValue(c.value);
    key(c.key);
    EXPECT_EQ(m.providerForm[c.field].value(), c.want) << c.field << " " << c.value << " " << c.key;
  }
  // Index 4 was a text input in the new form. Here it is the last of five, so right must flip it
  // from "true" to "false" instead of moving a cursor.
  openProviderForm(m, acme());
  m.providerAt = 4;  // editing: the last input is Enabled, and there is no vision field
  key("right");
  EXPECT_EQ(m.providerForm[4].value(), "false");
}

// One walk through the new form, each step starting where the last one ended: 0 back to 6, on to
// 0, down to 1, enter to 2, up to 1. Enter only moves on here, because it is not pressed on the
// last input.
TEST_F(ProviderFormTest, MovingBetweenInputs) {
  openProviderForm(m, std::nullopt);
  key("shift+tab");
  EXPECT_EQ(m.providerAt, 6);  // wraps to the last
  EXPECT_TRUE(m.providerForm[6].focused());
  EXPECT_FALSE(m.providerForm[0].focused());
  key("tab");
  EXPECT_EQ(m.providerAt, 0);
  key("down");
  key("enter");
  EXPECT_EQ(m.providerAt, 2);
  key("up");
  EXPECT_EQ(m.providerAt, 1);
  type("x");  // the type field takes free text too
  EXPECT_EQ(m.providerForm[1].value(), "openai compatiblex");
  EXPECT_EQ(key("esc"), Labels{});
  EXPECT_EQ(m.mode, modeProvider);
  EXPECT_EQ(m.providerForm[1].value(), "openai compatiblex");  // kept until the form opens again
}

TEST_F(ProviderFormTest, ValidationStopsTheSaveWithItsReason) {
  struct Case {
    const char* name;
    std::vector<std::pair<size_t, const char*>> set;
    const char* status;
  };
  // The rows also fix the order of the checks. The first leaves the name and the initial model
  // empty as well, yet only the enabled field is reported; the last must fill in both before the
  // vision field is reached. A value of blanks counts as empty, as the name and API base rows
  // show.
  const Case cases[] = {
      {"enabled unreadable first", {{6, "yes"}}, "Enabled must be true or false"},
      {"no name", {{0, "  "}, {4, "m"}}, "Provider name and API base are required"},
      {"no API base", {{0, "Acme"}, {2, " "}, {4, "m"}}, "Provider name and API base are required"},
      {"no initial model", {{0, "Acme"}}, "Initial model is required for a new provider"},
      {"vision unreadable", {{0, "Acme"}, {4, "m"}, {5, "sometimes"}}, "Vision model must be true or false"},
  };
  for (const Case& c : cases) {
    // Reopening restores the defaults, so a case fails only for the fields it sets or leaves empty
    // itself.
    openProviderForm(m, std::nullopt);
    for (const auto& [field, value] : c.set) m.providerForm[field].setValue(value);
    // Two rows expect the same message, so without clearing the status the second could pass on
    // the text left by the first.
    m.status = "";
    EXPECT_EQ(labels(saveProviderForm(m)), Labels{}) << c.name;
    EXPECT_EQ(m.status, c.status) << c.name;
    EXPECT_FALSE(m.busy) << c.name;
    EXPECT_EQ(m.mode, modeProviderForm) << c.name;
  }
}

// Shows that busy is what holds back a second save, and that new and existing providers lead to
// different commands and status texts.
TEST_F(ProviderFormTest, ASaveSendsOnceAtATime) {
  openProviderForm(m, std::nullopt);
  m.providerForm[0].setValue("Acme");
  m.providerForm[4].setValue("gpt-4o");
  // Jumps to the last input, the one place where enter saves instead of moving on.
  m.providerAt = 6;
  EXPECT_EQ(key("enter"), Labels{"addProvider"});  // enter on the last input saves
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "Creating provider...");
  m.status = "";
  EXPECT_EQ(key("enter"), Labels{});  // busy: nothing, and no word about it
  EXPECT_EQ(m.status, "");

  // No reply ever arrives in this test, so busy is cleared by hand; otherwise the second save
  // would be refused like the repeated enter above.
  m.busy = false;
  openProviderForm(m, acme());
  EXPECT_EQ(labels(saveProviderForm(m)), Labels{"updateProvider"});
  EXPECT_EQ(m.status, "Saving provider...");
}

TEST_F(ProviderFormTest, GeometryOfBothLayouts) {
  struct Case {
    int width, height;
    size_t inputs;
    bool compact;
    modalRect rect;
  };
  // The roomy layout takes four rows an input and eight around them: 7 * 4 + 8 = 36 and 5 * 4 + 8
  // = 28. The same screen of 80 by 40 is therefore compact for seven inputs and roomy for five. A
  // lowered form is centred again: 18 rows on a screen of 40 start at row (40 - 18) / 2 = 11.
  const Case cases[] = {
      {80, 40, 7, true, {7, 11, 66, 18}},   // a default height of 30: 30 < 36
      {80, 40, 5, false, {7, 5, 66, 30}},   // 30 >= 28
      {80, 24, 7, true, {7, 3, 66, 18}},
      {100, 50, 7, false, {9, 5, 82, 40}},
      {60, 16, 7, true, {2, 2, 56, 12}},    // never taller than the default
  };
  for (const Case& c : cases) {
    const modalRect rect = providerFormModalGeometryFor(c.width, c.height, c.inputs);
    EXPECT_EQ(rect, c.rect) << c.width << "x" << c.height << " " << c.inputs;
    // Asks with the height of the final rectangle, as the view does. The answer must survive the
    // lowering: a form cut from 30 rows to 18 still has to count as compact.
    EXPECT_EQ(providerFormCompact(rect.height, c.inputs), c.compact) << c.width << "x" << c.height;
  }
}

TEST_F(ProviderFormTest, ClicksFocusChangeOptionsAndSave) {
  struct Case {
    int width, height;
    bool creating;
    int row;
    bool rightHalf;
    int64_t wantAt;
    const char* field;  // the changed input's value after the click, by index below
    size_t index;
    Labels cmd;
  };
  // In the roomy form the input is the row divided by four: 5 / 4 = 1 is the type and 17 / 4 = 4
  // the enabled field. The five inputs end at row 19, and row 22 is the footer. In the compact
  // form the row is the index itself.
  const Case cases[] = {
      // Roomy edit form (80 x 40): four rows an input.
      {80, 40, false, 5, false, 1, "anthropic message", 1, {}},  // the type's left half only focuses
      {80, 40, false, 5, true, 1, "openai compatible", 1, {}},   // the right half cycles it
      {80, 40, false, 17, false, 4, "false", 4, {}},             // Enabled flips
      {80, 40, false, 22, false, 0, "Acme", 0, {"updateProvider"}},  // the bottom rows save
      // Compact new form (80 x 24): one row an input.
      {80, 24, true, 5, false, 5, "true", 5, {}},                // the vision field flips
      {80, 24, true, 3, false, 3, "", 3, {}},
  };
  for (const Case& c : cases) {
    m.width = c.width;
    m.height = c.height;
    // The case that saves leaves busy set, so it is cleared before each one.
    m.busy = false;
    openProviderForm(m, c.creating ? std::nullopt : std::optional<protocol::Provider>(acme()));
    if (c.creating) m.providerForm[0].setValue("Acme");
    const modalRect rect = providerFormModalGeometryFor(c.width, c.height, m.providerForm.size());
    term::MouseMsg press;
    // The press is placed in screen columns, so the panel's left edge is added. For the 66-cell
    // panel at column 7 the right-half press lands on 7 + 33 + 1 = 41, just past the middle.
    press.x = c.rightHalf ? rect.left + rect.width / 2 + 1 : rect.left + 5;
    press.button = term::MouseButton::Left;
    EXPECT_EQ(labels(handleProviderFormMouse(m, rect, c.row, press)), c.cmd) << c.row;
    EXPECT_EQ(m.providerAt, c.wantAt) << c.row;
    EXPECT_TRUE(m.providerForm[static_cast<size_t>(m.providerAt)].focused()) << c.row;
    EXPECT_EQ(m.providerForm[c.index].value(), c.field) << c.row;
  }
}

// Three tabs lead from the name to the key at index 3. The 13 typed characters must appear as 13
// dots, while the footer, too long for the body, is cut with an ellipsis.
TEST_F(ProviderFormTest, CompactGoldenWithTheKeyMasked) {
  openProviderForm(m, std::nullopt);
  type("Acme");
  key("tab");
  key("tab");
  key("tab");
  type("sk-secret-123");
  const std::vector<std::string> want = {
      "╭────────────────────────────────────────────────────────────────╮",
      "│                                                                │",
      "│  New Provider                                                  │",
      "│  Create an upstream provider and its first model               │",
      "│                                                                │",
      "│  PROVIDER NAME   Acme                                          │",
      "│  PROVIDER TYPE   ‹ openai compatible ›                         │",
      "│  API BASE        https://api.openai.com/v1                     │",
      "│  API KEY         •••••••••••••                                 │",
      "│  INITIAL MODEL   Initial model                                 │",
      "│  VISION MODEL    ‹ false ›                                     │",
      "│  ENABLED         ‹ true ›                                      │",
      "│                                                                │",
      "│                                                                │",
      "│                                                                │",
      "│  tab next   ←→ change option   enter continue/save   esc ...   │",
      "│                                                                │",
      "╰────────────────────────────────────────────────────────────────╯",
  };
  EXPECT_EQ(frame(), want);
  // The mask belongs to the drawing alone: the input must keep the real text, since that is what a
  // save reads.
  EXPECT_EQ(m.providerForm[3].value(), "sk-secret-123");
  EXPECT_EQ(providerFormView(m).find("sk-secret"), std::string::npos);
  // This grid covers the whole screen, so rows count from its top: the panel starts at 3, which
  // puts the name on row 3 + 5 = 8 and the focused key on row 11.
  const text::CellGrid grid = text::decodeCells(providerFormView(m));
  EXPECT_TRUE(testing_cells::cellOf(grid, 11, "API KEY").bold);  // the focused label
  EXPECT_EQ(testing_cells::cellOf(grid, 11, "API KEY").foreground, text::SgrColor::of(colorAccent));
  EXPECT_EQ(testing_cells::cellOf(grid, 8, "PROVIDER NAME").foreground, text::SgrColor::of(colorDim));
  EXPECT_EQ(testing_cells::cellOf(grid, 8, "Acme").background, text::SgrColor::of(colorSelectionBackground));
}

// The focused row has its own background, so the muted placeholder needs its contrast checked
// against that one and not against the background of an unfocused value.
TEST_F(ProviderFormTest, APlaceholderReadsOnTheFocusedField) {
  openProviderForm(m, std::nullopt);  // compact, the empty name focused
  const text::CellGrid grid = text::decodeCells(providerFormView(m));
  // After the cursor on its first letter.
  const text::Cell& placeholder = testing_cells::cellOf(grid, 8, "rovider name");
  EXPECT_EQ(placeholder.background, text::SgrColor::of(colorBorder));
  EXPECT_EQ(placeholder.foreground, text::SgrColor::of(colorMuted));
  EXPECT_GE(testing_cells::leastContrast(placeholder), 3.0);
}

// A height of 40 gives five inputs the full 30 rows: 20 for labels and boxes, two of them blank
// below, and eight for the frame, headings and footer.
TEST_F(ProviderFormTest, RoomyEditGolden) {
  m.height = 40;
  openProviderForm(m, acme());
  const std::vector<std::string> want = {
      "╭────────────────────────────────────────────────────────────────╮",
      "│                                                                │",
      "│  Edit Provider                                                 │",
      "│  Leave API key blank to keep the existing credential           │",
      "│                                                                │",
      "│  PROVIDER NAME                                                 │",
      "│  ╭──────────────────────────────────────────────────────────╮  │",
      "│  │ Acme                                                     │  │",
      "│  ╰──────────────────────────────────────────────────────────╯  │",
      "│  PROVIDER TYPE                                                 │",
      "│  ╭──────────────────────────────────────────────────────────╮  │",
      "│  │ ‹ anthropic message ›                                    │  │",
      "│  ╰──────────────────────────────────────────────────────────╯  │",
      "│  API BASE                                                      │",
      "│  ╭──────────────────────────────────────────────────────────╮  │",
      "│  │ https://api.acme.test                                    │  │",
      "│  ╰──────────────────────────────────────────────────────────╯  │",
      "│  API KEY                                                       │",
      "│  ╭──────────────────────────────────────────────────────────╮  │",
      "│  │ Leave blank to keep the current key                      │  │",
      "│  ╰──────────────────────────────────────────────────────────╯  │",
      "│  ENABLED                                                       │",
      "│  ╭──────────────────────────────────────────────────────────╮  │",
      "│  │ ‹ true ›                                                 │  │",
      "│  ╰──────────────────────────────────────────────────────────╯  │",
      "│                                                                │",
      "│                                                                │",
      "│  tab next field   ←→ cycle type/toggle options   enter co...   │",
      "│                                                                │",
      "╰────────────────────────────────────────────────────────────────╯",
  };
  EXPECT_EQ(frame(), want);
  const text::CellGrid grid = text::decodeCells(providerFormView(m));
  // Row and column count from the screen's corner. The panel starts at row 5 and column 7, so the
  // first box's corner is at 5 + 6 = 11 and 7 + 3 = 10; the second box is four rows lower.
  EXPECT_EQ(grid.at(11, 10).foreground, text::SgrColor::of(colorAccent));  // the focused box's border
  EXPECT_EQ(grid.at(15, 10).foreground, text::SgrColor::of(colorBorder));
}

}  // namespace
}  // namespace ozmira::tui
