// The memory panel: integers of values, the fields made up where the schema
// lacks them, readiness and the rows shown, its keys and edits, the view and
// its clicks.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "base/json.h"
#include "term/key.h"
#include "text/cellgrid.h"
#include "tui/config/memory_geometry.h"
#include "tui/config/memory_keys.h"
#include "tui/config/memory_mouse.h"
#include "tui/config/memory_rows.h"
#include "tui/config/memory_view.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using base::json::Value;
using testing::Labels;
using testing_cells::cellOf;
using testing_cells::rectRows;

// These strings have to match the keys the panel looks up. A misspelt one in a test schema would
// go unused, and the field made up from the default would take its row, so the test would check
// the wrong value.
constexpr const char* kEpisodic = "memory.periodic_learning.episodic_enabled";
constexpr const char* kCognition = "memory.periodic_learning.cognition_enabled";
constexpr const char* kModel = "memory.embedding.model";
constexpr const char* kDimensions = "memory.embedding.dimensions";
constexpr const char* kBackend = "vector_store.backend";
constexpr const char* kAPIKey = "memory.embedding.api_key";

// Without a fallback the default stays null, so such a field has nothing but its value to go by.
// Secret and the options keep what a fresh ConfigField holds.
protocol::ConfigField field(std::string key, std::string type, Value value, Value fallback = Value()) {
  protocol::ConfigField f;
  f.Key = std::move(key);
  f.Type = std::move(type);
  f.Value = std::move(value);
  f.Default = std::move(fallback);
  return f;
}

// Keeps the order of the rows, so one comparison checks both which rows show and how they follow
// each other.
std::vector<std::string> rowKeys(const Model& m) {
  std::vector<std::string> keys;
  for (const memoryEntry& row : memoryEntries(m)) keys.push_back(row.Key);
  return keys;
}

// The order is part of what is tested, and the tests below select rows by these positions: 0 and 1
// are the switches, 2 the model, 3 the dimensions, 4 the backend and 6 the API key. Adding or
// moving a row shifts those numbers.
const std::vector<std::string> kAllKeys = {kEpisodic, kCognition, kModel, kDimensions, kBackend,
                                           "memory.embedding.api_base", kAPIKey};
const std::vector<std::string> kLearningKeys = {kEpisodic, kCognition};

TEST(MemoryRows, IntegersOfValues) {
  struct Case {
    Value value;
    int64_t want;
  };
  // The negative fractions tell truncation from flooring: -7.9 gives -7, not -8. A text is read as
  // far as it is a number, so "12.7x" is 12.7 and then 12, while "inf" and "nan" count as no
  // number. 1e300 does not fit an int64_t, where a plain cast would be undefined, so the result
  // stops at INT64_MAX.
  const Case cases[] = {
      {Value(768.0), 768},     {Value(-5.0), -5},         {Value(7.9), 7},           {Value(-7.9), -7},
      {Value(int64_t{42}), 42}, {Value(uint64_t{9}), 9},   {Value(" 768 "), 768},     {Value("12.7x"), 12},
      {Value("+3"), 3},        {Value("-2.5"), -2},       {Value("abc"), 0},         {Value(""), 0},
      {Value("inf"), 0},       {Value("nan"), 0},         {Value(true), 0},          {Value(), 0},
      {Value(1e300), INT64_MAX}, {Value(base::json::Value::array({1})), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(configValueInt(c.value), c.want) << c.value.dump();
}

// The schema's memory module holds the setup fields given; the learning
// switches come from the schema too, off unless said.
class MemoryPanelTest : public ::testing::Test {
 protected:
  // The view tests compare cell colours with the palette, so the colour profile is fixed here. A
  // 120 x 40 screen gives the 96 x 26 panel at (12, 7) that those tests cut out.
  void SetUp() override {
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    m.width = 120;
    m.height = 40;
  }

  // Replaces every module held, so fields from an earlier call in the same test are gone and fall
  // back to made-up ones. An empty list still leaves a module behind, which is not the same as
  // holding no schema.
  void schema(std::vector<protocol::ConfigField> fields) {
    m.settingsModules = {protocol::ConfigModule{"memory", "Memory", "", std::move(fields)}};
  }
  // Setup complete, both switches as given.
  void readySchema(bool episodic = false, bool cognition = false) {
    // With both switches off and no setup focus this schema hides the setup rows. Tests that need
    // them turn a switch on or set memorySetupFocus.
    schema({field(kEpisodic, "boolean", Value(episodic)), field(kCognition, "boolean", Value(cognition)),
            field(kModel, "string", Value("bge-m3")), field(kDimensions, "integer", Value(1024.0)),
            field(kBackend, "string", Value("milvus"))});
  }

  // Returns the labels of the command without running it. What a test sees afterwards is what the
  // key handler itself changed, and an empty list means that nothing was to be sent.
  Labels press(const std::string& name) { return testing::labels(handleMemoryKey(m, term::makeKey(name))); }
  // An index outside the rows gives an empty string, so a lost selection fails the comparison
  // instead of reading past the rows.
  std::string selectedKey() {
    auto row = selectedMemoryEntry(m);
    return row ? row->Key : "";
  }

  // The size is written into the model because memoryModalView reads it from there, and it stays
  // changed for the rest of the test.
  text::CellGrid screen(int width, int height) {
    m.width = width;
    m.height = height;
    return text::decodeCells(memoryModalView(m));
  }

  // The model is built on the transport of peer, so peer has to be declared first: members are
  // constructed in this order and destroyed in reverse.
  testing::PeerSocket peer;
  Model m = testing::newModel(peer.transport());
};

TEST_F(MemoryPanelTest, RowsAndReadiness) {
  struct Case {
    std::string name;
    std::vector<protocol::ConfigField> fields;
    bool setupFocus;
    std::vector<std::string> keys;
    std::string hint;
  };
  // The model field carries a default on purpose, so that the case with a null model shows that a
  // default does not count. The switches are left out and made up as off.
  auto ready = [](Value model, Value dims, Value backend) {
    return std::vector<protocol::ConfigField>{field(kModel, "string", model, Value("default-model")),
                                              field(kDimensions, "integer", dims), field(kBackend, "string", backend)};
  };
  // With no schema just the model is missing, because made-up fields take their default as value:
  // the dimensions are 1536 and the backend is "in-process". In the case with "x768" the text does
  // not start with a number and reads as 0, and a backend of one space counts as empty.
  const Case cases[] = {
      {"no schema: everything made up", {}, false, kAllKeys, "needs embedding model"},
      {"ready, switches off: learning alone", ready(Value("m"), Value(" 768 "), Value("milvus")), false,
       kLearningKeys, ""},
      {"ready, but setup in focus", ready(Value("m"), Value(768.0), Value("milvus")), true, kAllKeys, ""},
      {"ready with a switch on", [&] {
         // Setup is ready and not in focus here, so the cognition switch is the one thing that
         // keeps the five setup rows in view.
         auto f = ready(Value("m"), Value(768.0), Value("milvus"));
         f.push_back(field(kCognition, "boolean", Value(true)));
         return f;
       }(), false, kAllKeys, ""},
      {"a null model is missing whatever its default", ready(Value(), Value(768.0), Value("milvus")), false, kAllKeys,
       "needs embedding model"},
      {"dimensions of 0, -5, a word or none", ready(Value("m"), Value("x768"), Value(" ")), false, kAllKeys,
       "needs embedding dimensions, vector store backend"},
      {"negative dimensions", ready(Value("m"), Value(-5.0), Value("in-process")), false, kAllKeys,
       "needs embedding dimensions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    schema(c.fields);
    // For the case without a schema the module itself has to go too, not just its fields.
    if (c.fields.empty()) m.settingsModules.clear();
    // The cases share one model, so the focus is set anew for each of them.
    m.memorySetupFocus = c.setupFocus;
    EXPECT_EQ(rowKeys(m), c.keys);
    const std::vector<memoryEntry> rows = memoryEntries(m);
    // Both learning rows carry the same hint, since it tells what setup lacks and not what the
    // switch lacks. Setup rows stay without one even while setup is incomplete.
    EXPECT_EQ(rows[0].ReadyHint, c.hint);
    EXPECT_EQ(rows[1].ReadyHint, c.hint);
    for (size_t i = 2; i < rows.size(); ++i) EXPECT_EQ(rows[i].ReadyHint, "");
  }
}

TEST_F(MemoryPanelTest, TheRowTextsAndMadeUpFields) {
  const std::vector<memoryEntry> rows = memoryEntries(m);
  // The loop below indexes texts by row, so a different number of rows has to stop the test here.
  ASSERT_EQ(rows.size(), 7u);
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"Episodic Learning", "从近期经历提炼情景记忆。"},    {"Cognition Learning", "从近期经历提炼认知节点。"},
      {"Embedding Model", "向量化模型名称。"},             {"Embedding Dimensions", "向量维度。"},
      {"Vector Backend", "in-process 或 milvus。"},       {"Embedding API Base", "可选自定义 API base。"},
      {"Embedding API Key", "可选 API key（secret）。"},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Title, texts[i].first);
    EXPECT_EQ(rows[i].Description, texts[i].second);
    EXPECT_EQ(rows[i].Kind, i < 2 ? memoryEntryLearning : memoryEntrySetup);
  }
  EXPECT_EQ(rows[0].Field.Value, Value(false));
  EXPECT_EQ(rows[0].Field.Type, "boolean");
  // The value of a made-up field equals its default, which lets the panel show and edit a key that
  // the schema does not have.
  EXPECT_EQ(rows[3].Field.Value, Value(1536.0));
  EXPECT_EQ(rows[3].Field.Default, Value(1536.0));
  EXPECT_EQ(rows[4].Field.Value, Value("in-process"));
  EXPECT_FALSE(rows[5].Field.Secret);
  EXPECT_TRUE(rows[6].Field.Secret);  // an API key, made up or not, is never drawn
  // The schema's own field wins, taken as it is.
  schema({field(kAPIKey, "string", Value("sk-x"))});
  // The schema still lacks a model, so setup is incomplete and row 6 exists. Its field was built
  // without Secret, and the row does not add the flag.
  EXPECT_FALSE(memoryEntries(m)[6].Field.Secret);
}

TEST_F(MemoryPanelTest, OpeningAndMoving) {
  // Everything that opening has to reset is set to something else first; otherwise the checks
  // below would pass on a fresh model.
  m.memoryIndex = 4;
  m.memoryEditing = m.settingsEditing = m.memorySetupFocus = true;
  EXPECT_EQ(testing::labels(openMemoryPanel(m)), Labels{"loadSettings"});
  EXPECT_EQ(m.mode, modeMemory);
  EXPECT_EQ(m.memoryIndex, 0);
  EXPECT_FALSE(m.memoryEditing || m.settingsEditing || m.memorySetupFocus);
  EXPECT_TRUE(m.memoryLoading);  // no schema held

  readySchema();
  // The settings are loaded again even when a schema is held, but the panel does not count as
  // loading then, as it has rows to show.
  EXPECT_EQ(testing::labels(openMemoryPanel(m)), Labels{"loadSettings"});
  EXPECT_FALSE(m.memoryLoading);
  struct Case {
    std::string key;
    int64_t from, to;
  };
  // Setup is ready and both switches are off, so there are two rows. That is why "G" ends on 1,
  // and why "down" from 1 and "k" from 0 wrap round to the other row.
  const Case cases[] = {{"j", 0, 1}, {"down", 1, 0}, {"k", 0, 1}, {"up", 1, 0},
                        {"G", 0, 1}, {"end", 0, 1},  {"g", 1, 0}, {"home", 1, 0}};
  for (const Case& c : cases) {
    m.memoryIndex = c.from;
    press(c.key);
    EXPECT_EQ(m.memoryIndex, c.to) << c.key;
  }
  // "s" shows the setup rows and selects the first.
  press("s");
  // The focus brings the list from two rows to seven, and the selection goes to index 2, the first
  // one after the switches.
  EXPECT_EQ(selectedKey(), kModel);
  EXPECT_EQ(rowKeys(m), kAllKeys);
  EXPECT_EQ(press("r"), Labels{"loadSettings"});
  EXPECT_TRUE(m.memoryLoading);
  EXPECT_EQ(m.status, "Refreshing memory settings...");
  // Closing drops the setup focus as well, so it does not keep the setup rows in view later.
  press("q");
  EXPECT_EQ(m.mode, modeMain);
  EXPECT_FALSE(m.memorySetupFocus);
}

TEST_F(MemoryPanelTest, SwitchingLearning) {
  // Not ready: switching on moves to setup instead of saving.
  schema({field(kEpisodic, "boolean", Value(false)), field(kDimensions, "integer", Value(0.0))});
  EXPECT_EQ(press("enter"), Labels{});
  // The backend is absent from the schema yet not listed as missing, because its made-up value
  // "in-process" counts. The dimensions are listed because their value is 0.
  EXPECT_EQ(m.status, "Configure vector setup first · missing embedding model, embedding dimensions");
  EXPECT_TRUE(m.memorySetupFocus);
  EXPECT_EQ(selectedKey(), kModel);
  EXPECT_FALSE(m.busy);

  // Switching off is always allowed.
  schema({field(kEpisodic, "boolean", Value(true))});
  // The refused switch moved the selection to the setup rows, so it is put back on the first
  // switch.
  m.memoryIndex = 0;
  EXPECT_EQ(press(" "), Labels{"updateSetting"});
  EXPECT_EQ(m.status, std::string("Saving ") + kEpisodic + "...");
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(press("enter"), Labels{});  // busy

  // The command above was never run, so no result came back to end the busy state; the test ends
  // it by hand.
  m.busy = false;
  readySchema();
  m.memoryIndex = 1;
  auto cmd = handleMemoryKey(m, term::makeKey("enter"));
  ASSERT_EQ(testing::labels(cmd), Labels{"updateSetting"});
  // The command waits for the reply to its request, and this thread plays the peer that sends it,
  // so the two have to run side by side. The reply repeats the request's id to be matched to it.
  auto running = std::async(std::launch::async, [&cmd] { return cmd.run(); });
  auto request = base::json::parse(peer.readLine());
  ASSERT_TRUE(request);
  // The switch was off, so the value sent is its opposite, a real boolean and not a text.
  EXPECT_EQ((*request)["params"], (Value{{"key", kCognition}, {"value", true}}));
  peer.send(R"({"id":")" + (*request)["id"].get<std::string>() + R"(","result":{}})");
  running.get();
}

TEST_F(MemoryPanelTest, EditingWithOptions) {
  // The backend without options of its own: "in-process" and "milvus".
  readySchema();
  // readySchema leaves both switches off, so without the focus the list would end at index 1 and
  // row 4 would not exist.
  m.memorySetupFocus = true;
  m.memoryIndex = 4;
  ASSERT_EQ(selectedKey(), kBackend);
  EXPECT_EQ(press("enter"), Labels{});
  EXPECT_TRUE(m.memoryEditing && m.settingsEditing);
  EXPECT_EQ(m.settingsEnumIndex, 1);  // the current "milvus"
  struct Case {
    std::string key;
    int64_t to;
  };
  // With two options every step lands on the other one, whichever way it goes: " " wraps from 1 to
  // 0 and "shift+tab" from 0 to 1. An unknown key such as "x" leaves the choice alone.
  const Case moves[] = {{" ", 0}, {"j", 1}, {"tab", 0}, {"right", 1}, {"h", 0}, {"shift+tab", 1}, {"x", 1}};
  for (const Case& c : moves) {
    press(c.key);
    EXPECT_EQ(m.settingsEnumIndex, c.to) << c.key;
  }
  m.settingsEnumIndex = 5;  // options went fewer under the edit
  m.busy = true;            // no edit key looks at busy
  auto cmd = handleMemoryKey(m, term::makeKey("enter"));
  EXPECT_EQ(testing::labels(cmd), Labels{"updateSetting"});
  // The edit ends as soon as the command is made, before any reply.
  EXPECT_FALSE(m.memoryEditing || m.settingsEditing);
  auto running = std::async(std::launch::async, [&cmd] { return cmd.run(); });
  auto request = base::json::parse(peer.readLine());
  ASSERT_TRUE(request);
  // Index 5 is clamped to the last of the two options, 1, so "milvus" is sent.
  EXPECT_EQ((*request)["params"], (Value{{"key", kBackend}, {"value", "milvus"}}));
  peer.send(R"({"id":")" + (*request)["id"].get<std::string>() + R"(","result":{}})");
  running.get();

  // A value matching no option starts on the first; esc sends nothing.
  schema({field(kBackend, "string", Value("qdrant"))});
  // Opening an edit, unlike the keys inside one, does look at busy, so the flag is cleared first.
  m.busy = false;
  m.memoryIndex = 4;
  press("enter");
  EXPECT_EQ(m.settingsEnumIndex, 0);
  EXPECT_EQ(press("esc"), Labels{});
  EXPECT_FALSE(m.memoryEditing);
}

TEST_F(MemoryPanelTest, EditingText) {
  readySchema();
  m.memorySetupFocus = true;
  m.memoryIndex = 3;
  ASSERT_EQ(selectedKey(), kDimensions);
  EXPECT_EQ(press("enter"), Labels{"cursorBlink"});
  // The value is the double 1024.0, but the editor shows it without a fraction, so that saving it
  // unchanged passes as an integer.
  EXPECT_EQ(m.settingsInput.value(), "1024");
  EXPECT_EQ(m.settingsInput.placeholder, "integer value");
  press("backspace");
  // The text is now "102x". configValueInt would read 102 from it, but saving is stricter: it
  // refuses the text, says so in the status and keeps the edit open to be corrected.
  press("x");
  EXPECT_EQ(press("enter"), Labels{});
  EXPECT_EQ(m.status, std::string(kDimensions) + " must be an integer");
  EXPECT_TRUE(m.memoryEditing);
  press("esc");
  EXPECT_FALSE(m.memoryEditing || m.settingsEditing || m.settingsInput.focused());

  // A secret starts empty and is masked.
  m.memoryIndex = 6;
  press("enter");
  EXPECT_EQ(m.settingsInput.value(), "");
  EXPECT_EQ(m.settingsInput.echoMode, widgets::EchoMode::Password);
  EXPECT_EQ(m.settingsInput.placeholder, "enter new secret · empty clears");
  // In the panel "s" and "k" are commands, for setup and for moving up; while a text is edited
  // they have to reach the input as letters.
  for (char c : std::string("sk-9")) press(std::string(1, c));
  EXPECT_EQ(press("enter"), Labels{"updateSetting"});
  // The status names the key and not the value, so the secret typed does not show up there.
  EXPECT_EQ(m.status, std::string("Saving ") + kAPIKey + "...");
}

TEST_F(MemoryPanelTest, ClicksLandOnTheRowsDrawn) {
  const modalRect rect = memoryModalGeometryFor(120, 40);
  struct Case {
    std::string name;
    int64_t from;
    bool editing;
    int y;
    int64_t to;
    bool editingAfter;
  };
  // No schema: seven rows from line 2, the selected row's text under it
  // and, while editing, the edit line too.
  const Case cases[] = {
      {"the setup line", 0, false, 0, 0, false},
      {"the blank under it", 0, false, 1, 0, false},
      {"a row under the selected one's text", 0, false, 4, 1, false},
      {"the selected row's text", 1, false, 4, 1, false},
      {"a row above the selection", 3, false, 2, 0, false},
      {"below the edit line, ending the edit", 3, true, 8, 4, false},
      {"the edit line", 3, true, 7, 3, true},
      {"past the rows", 0, false, 12, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A click changes the selection and the edit, so each case starts from its own state.
    m.memoryIndex = c.from;
    m.memoryEditing = m.settingsEditing = c.editing;
    EXPECT_EQ(testing::labels(handleMemoryMouse(m, rect, c.y)), Labels{});
    EXPECT_EQ(m.memoryIndex, c.to);
    EXPECT_EQ(m.memoryEditing, c.editingAfter);
    EXPECT_EQ(m.settingsEditing, c.editingAfter);
  }
  // A click on the selected row acts as Enter: switching on while setup is
  // incomplete moves to the setup rows.
  m.memoryIndex = 1;
  handleMemoryMouse(m, rect, 3);
  EXPECT_EQ(selectedKey(), kModel);
  EXPECT_EQ(m.status, "Configure vector setup first · missing embedding model");
  // The wheel moves by three, clamped, and ends an edit.
  m.memoryEditing = m.settingsEditing = true;
  handleMemoryWheel(m, +3);
  // The click above left the selection on row 2, so three steps lead to 5; three more would be 8
  // and stop at 6, the last row.
  EXPECT_EQ(m.memoryIndex, 5);
  EXPECT_FALSE(m.memoryEditing || m.settingsEditing);
  handleMemoryWheel(m, +3);
  EXPECT_EQ(m.memoryIndex, 6);
}

TEST_F(MemoryPanelTest, TheWindowOfAShortPanel) {
  // h = 17 holds five rows, centred on the selection.
  m.memoryIndex = 6;
  const std::vector<std::string> rows = rectRows(screen(120, 21), 0, 0, 120, 21);
  std::string shown;
  for (const std::string& row : rows) {
    for (const char* title : {"Episodic", "Cognition", "Embedding Model", "Embedding Dimensions", "Vector Backend",
                              "Embedding API Base", "Embedding API Key"}) {
      // The "· " in front ties the match to a list row, where it follows "Learning" or "Setup";
      // the panel's subtitle also starts with "Episodic" but has no dot before it.
      if (row.find(std::string("· ") + title) != std::string::npos) shown += std::string(title) + ";";
    }
  }
  EXPECT_EQ(memoryModalGeometryFor(120, 21).height, 17);
  // Centring on row 6 would need rows 4 to 8. The window is pushed back to the end of the list
  // instead and shows rows 2 to 6.
  EXPECT_EQ(shown, "Embedding Model;Embedding Dimensions;Vector Backend;Embedding API Base;Embedding API Key;");
}

TEST_F(MemoryPanelTest, LoadingAndEditingViews) {
  m.memoryLoading = true;
  const std::vector<std::string> loading = rectRows(screen(120, 40), 12, 7, 96, 26);
  EXPECT_NE(loading[13].find("Loading memory configuration..."), std::string::npos) << loading[13];
  EXPECT_NE(loading[23].find("r refresh   esc close"), std::string::npos);

  // The episodic switch is on so that the setup rows show without the focus and index 4 is the
  // backend.
  readySchema(true);
  m.memoryLoading = true;  // a schema is held: the rows show
  m.memoryIndex = 4;
  handleMemoryKey(m, term::makeKey("enter"));
  const text::CellGrid grid = screen(120, 40);
  const std::vector<std::string> editing = rectRows(grid, 12, 7, 96, 26);
  // A search from position 0 that has to return 0 tests the start of the line, and the frame's
  // right side does not matter.
  EXPECT_EQ(editing[5].rfind("│  Vector setup ready · backend milvus   ", 0), 0u) << editing[5];
  // Under the selected backend row (body line 6): its text, then the chips.
  EXPECT_EQ(editing[13].rfind("│       in-process    milvus    ", 0), 0u) << editing[13];
  EXPECT_EQ(cellOf(grid, 20, "milvus").background, text::SgrColor::of(colorBlue));
  EXPECT_EQ(cellOf(grid, 20, "in-process").foreground, text::SgrColor::of(colorDim));
  EXPECT_NE(editing[23].find("editing · enter saves · esc cancels"), std::string::npos);
}

TEST_F(MemoryPanelTest, GoldenWithNoSchema) {
  const text::CellGrid grid = screen(120, 40);
  // A 96 x 26 panel at (12, 7): 11 list rows, 90 content cells.
  const std::vector<std::string> want = {
      "╭──────────────────────────────────────────────────────────────────────────────────────────────╮",
      "│                                                                                              │",
      "│  Memory                                                                                      │",
      "│  Episodic & cognition learning                                                               │",
      "│                                                                                              │",
      "│  Vector setup incomplete · missing embedding model                                           │",
      "│                                                                                              │",
      "│    Learning · Episodic Learning                                                    OFF       │",
      "│      从近期经历提炼情景记忆。 · needs embedding model                                        │",
      "│    Learning · Cognition Learning                                                   OFF       │",
      "│    Setup · Embedding Model                                                            -      │",
      "│    Setup · Embedding Dimensions                                                    1536      │",
      "│    Setup · Vector Backend                                                    in-process      │",
      "│    Setup · Embedding API Base                                                         -      │",
      "│    Setup · Embedding API Key                                                     EMPTY       │",
      "│                                                                                              │",
      "│                                                                                              │",
      "│                                                                                              │",
      "│                                                                                              │",
      "│                                                                                              │",
      "│                                                                                              │",
      "│                                                                                              │",
      "│                                                                                              │",
      "│  ↑↓ select   enter toggle/edit   s setup   r refresh   esc close                             │",
      "│                                                                                              │",
      "╰──────────────────────────────────────────────────────────────────────────────────────────────╯",
  };
  EXPECT_EQ(rectRows(grid, 12, 7, 96, 26), want);
  // The selected row is highlighted, the others dim; the setup line in the
  // accent colour; the badges in their own.
  EXPECT_EQ(cellOf(grid, 14, "Learning").background, text::SgrColor::of(colorSelectionBackground));
  EXPECT_EQ(cellOf(grid, 16, "Learning").foreground, text::SgrColor::of(colorDim));
  EXPECT_EQ(cellOf(grid, 12, "Vector").foreground, text::SgrColor::of(colorAccent));
  EXPECT_EQ(cellOf(grid, 15, "从").foreground, text::SgrColor::of(colorMuted));
  // This row is not selected; the background belongs to the badge itself.
  EXPECT_EQ(cellOf(grid, 21, "EMPTY").background, text::SgrColor::of(colorSelectionBackground));
}

}  // namespace
}  // namespace ozmira::tui
