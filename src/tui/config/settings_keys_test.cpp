/*
 * Tests the settings panel's keys, clicks and wheel against a Model filled with a sample schema.
 * Input goes through handleSettingsKey, handleSettingsMouse or handleSettingsWheel, and the tests
 * then check the model's fields and the labels of the returned command. Where the saved value
 * matters, runSave runs the command against a peer socket and returns the request for inspection.
 * Many tables are chained, each case starting from the state the one before it left, so their
 * order matters.
 */
#include "tui/config/settings_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "term/key.h"
#include "tui/config/settings_geometry.h"
#include "tui/config/settings_mouse.h"
#include "tui/config/settings_requests.h"
#include "tui/config/settings_results.h"
#include "tui/config/settings_rows.h"
#include "tui/config/settings_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;

protocol::ConfigField textField(std::string key) {
  protocol::ConfigField f;
  f.Key = std::move(key);
  f.Type = "string";
  return f;
}

// Each test gets a new fixture, with the panel open on the schema's first module. The results of
// saves are not fed back into the model, so busy stays set after a save until a test clears it.
class SettingsKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.settingsModules = testing_settings::settingsSchema();
    m.width = 120;
    m.height = 40;  // a 102 x 30 panel with 13 list lines
    openSettings(m, "");
  }

  // Handles one key and returns the labels of its command; an empty list means that the key asked
  // for nothing to be run.
  Labels press(const std::string& name) { return testing_model::labels(handleSettingsKey(m, term::makeKey(name))); }
  // Sends one key for each byte, so it suits ASCII text.
  void type(const std::string& text) {
    for (char c : text) handleSettingsKey(m, term::makeKey(std::string(1, c)));
  }
  std::string selectedKey() {
    auto row = selectedSetting(m);
    return row ? row->Field.Key : "";
  }
  // Moving down wraps at the end, so the search works from any starting row, and 20 steps bound it
  // if the key is not listed. A failed ASSERT here ends this helper but not the test that called
  // it.
  void select(const std::string& key) {
    for (int i = 0; i < 20 && selectedKey() != key; ++i) press("j");
    ASSERT_EQ(selectedKey(), key);
  }

  // Runs a save command against the peer and returns the request line it
  // wrote; the peer answers with `reply` (a result or an error object).
  std::string runSave(term::Cmd cmd, settingUpdateResultMsg& result,
                      const std::string& reply = R"("result":{"key":"k","value":null})") {
    // The command runs on another thread because this one has to play the peer, reading the
    // request and answering it. Capturing cmd by reference works because running.get() waits for
    // the thread before the function returns.
    auto running = std::async(std::launch::async, [&cmd] { return cmd.run(); });
    std::string request = peer.readLine();
    auto parsed = base::json::parse(request);
    // The answer repeats the id of the request, so that the two can be paired.
    peer.send(R"({"id":")" + (*parsed)["id"].get<std::string>() + R"(",)" + reply + "}");
    // The cast throws if the command produced another kind of message, which fails the test.
    result = std::any_cast<settingUpdateResultMsg>(running.get());
    return request;
  }

  // Must be declared before m: members are initialised in the order of declaration, and m is built
  // from the peer's transport.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

// The first module has six rows and there are four modules, so rows run from 0 to 5 and modules
// from 0 to 3. Both indexes are set before each key, so these cases do not depend on one another.
// A module switch also takes the row back to 0, as "tab" from row 3 shows.
TEST_F(SettingsKeysTest, BrowsingKeys) {
  struct Case {
    const char* key;
    int64_t fromRow;
    int64_t fromModule;
    int64_t row;
    int64_t module;
  };
  const Case cases[] = {
      {"j", 0, 0, 1, 0},        {"down", 5, 0, 0, 0},   // wraps from the last
      {"k", 0, 0, 5, 0},        {"up", 2, 0, 1, 0},     // wraps from the first
      {"G", 1, 0, 5, 0},        {"end", 1, 0, 5, 0},    {"g", 4, 0, 0, 0}, {"home", 4, 0, 0, 0},
      {"pgdown", 0, 0, 5, 0},   {"pgup", 3, 0, 0, 0},   // a page of 13, clamped
      {"tab", 3, 0, 0, 1},      {"l", 0, 0, 0, 1},      {"]", 0, 0, 0, 1}, {"right", 0, 3, 0, 0},
      {"shift+tab", 2, 0, 0, 3}, {"h", 0, 1, 0, 0},     {"[", 0, 1, 0, 0}, {"left", 0, 1, 0, 0},
      {"x", 2, 0, 2, 0},  // any other key does nothing
  };
  for (const Case& c : cases) {
    m.settingsFieldIndex = c.fromRow;
    m.settingsModuleIndex = c.fromModule;
    EXPECT_EQ(press(c.key), Labels{}) << c.key;
    EXPECT_EQ(m.settingsFieldIndex, c.row) << c.key;
    EXPECT_EQ(m.settingsModuleIndex, c.module) << c.key;
    EXPECT_EQ(m.mode, modeSettings) << c.key;
  }
}

// Twenty rows on a small panel show that a page is the number of list lines: 0 goes to 5 and then
// to 10, while going up from 3 would reach -2 and stops at 0.
TEST_F(SettingsKeysTest, PagesMoveByTheListLinesOfThePanel) {
  protocol::ConfigModule big{"big", "", "", {}};
  for (int i = 0; i < 20; ++i) big.Fields.push_back(textField("big.f" + std::to_string(i)));
  m.settingsModules = {big};
  m.width = 80;
  m.height = 24;  // 5 list lines
  press("pgdown");
  EXPECT_EQ(m.settingsFieldIndex, 5);
  press("pgdown");
  EXPECT_EQ(m.settingsFieldIndex, 10);
  m.settingsFieldIndex = 3;
  press("pgup");
  EXPECT_EQ(m.settingsFieldIndex, 0);
  // No rows: G stays at 0 and pgdown does nothing.
  m.settingsModules = {{"empty", "", "", {}}};
  m.settingsModuleIndex = 0;
  press("G");
  EXPECT_EQ(m.settingsFieldIndex, 0);
  press("j");
  EXPECT_EQ(m.settingsFieldIndex, 0);
  press("pgdown");
  EXPECT_EQ(m.settingsFieldIndex, 0);
}

TEST_F(SettingsKeysTest, CloseReloadAndSearchKeys) {
  // Armed beforehand, so that the check below shows "r" dropping the confirmation.
  m.authTokenConfirming = true;
  EXPECT_EQ(press("r"), (Labels{"loadSettings", "loadAuthTokenStatus"}));
  EXPECT_EQ(m.status, "Refreshing Ozmira settings...");
  EXPECT_TRUE(m.authTokenLoading);
  EXPECT_FALSE(m.authTokenConfirming);
  for (const char* key : {"q", "esc"}) {
    // Opened again for each key, because the key before it has left the panel.
    openSettings(m, "");
    m.settingsFieldIndex = 1;
    EXPECT_EQ(press(key), Labels{}) << key;
    EXPECT_EQ(m.mode, modeMain) << key;
    EXPECT_EQ(m.settingsFieldIndex, 1) << key;  // all panel state is kept
  }
  openSettings(m, "");
  for (const char* key : {"/", "ctrl+f"}) {
    // Without this the second key would go to the search input instead of starting a search.
    m.settingsSearching = false;
    EXPECT_FALSE(press(key).empty()) << key;  // the cursor's blink
    EXPECT_TRUE(m.settingsSearching) << key;
    EXPECT_TRUE(m.settingsSearch.focused()) << key;
  }
}

TEST_F(SettingsKeysTest, SearchingFiltersAcrossModulesAndEndsTwoWays) {
  press("/");
  m.settingsFieldIndex = 3;
  type("up");
  EXPECT_EQ(m.settingsSearch.value(), "up");
  EXPECT_EQ(m.settingsFieldIndex, 0);  // every typed key resets the row
  type("stream");
  // The filter looks beyond the current module: module 0 is current, yet both rows found belong to
  // the provider.
  EXPECT_EQ(settingsEntries(m).size(), 2u);  // "upstream": the provider's two fields
  press("down");
  EXPECT_EQ(selectedKey(), "provider.base_url");
  // With two rows each step past an end wraps: the selection goes from row 1 to 0 here, then back
  // to 1 and to 0 with the two keys after it.
  press("ctrl+j");
  EXPECT_EQ(selectedKey(), "provider.api_key");
  press("ctrl+k");
  press("up");
  EXPECT_EQ(selectedKey(), "provider.api_key");
  // The letter makes the text "upstreamq", which the backspace below undoes before the filter is
  // used again.
  press("q");  // text, not a close key
  EXPECT_EQ(m.mode, modeSettings);
  press("backspace");
  // Enter keeps the text as a filter; module keys then do nothing.
  press("enter");
  EXPECT_FALSE(m.settingsSearching);
  EXPECT_FALSE(m.settingsSearch.focused());
  EXPECT_EQ(m.settingsSearch.value(), "upstream");
  press("tab");
  EXPECT_EQ(m.settingsModuleIndex, 0);
  EXPECT_EQ(settingsEntries(m).size(), 2u);
  // "/" then esc clears it: the current module's rows again.
  press("/");
  press("esc");
  EXPECT_FALSE(m.settingsSearching);
  EXPECT_EQ(m.settingsSearch.value(), "");
  EXPECT_EQ(settingsEntries(m).size(), 6u);
}

TEST_F(SettingsKeysTest, ABooleanTogglesAndSavesAtOnce) {
  select("general.stream");  // ON
  for (const char* key : {"enter", " "}) {
    // The save before it left the flag set, and with it the second key would be refused.
    m.busy = false;
    settingUpdateResultMsg result;
    term::Cmd cmd = handleSettingsKey(m, term::makeKey(key));
    ASSERT_EQ(testing_model::labels(cmd), Labels{"updateSetting"}) << key;
    EXPECT_TRUE(m.busy);
    EXPECT_FALSE(m.settingsEditing);
    EXPECT_EQ(m.status, "Saving general.stream...");
    const std::string request = runSave(std::move(cmd), result);
    // Both rounds send false, because the model's field is still on: the first save's result was
    // never applied to it.
    EXPECT_NE(request.find(R"("method":"config.update","params":{"key":"general.stream","value":false})"),
              std::string::npos)
        << request;
    // The result carries the key and value that were sent. The peer's default reply names the key
    // "k" with a null value, and neither appears here.
    EXPECT_EQ(result.key, "general.stream");
    EXPECT_EQ(result.value, false);
    EXPECT_FALSE(result.err.has_value());
  }
  // A second press while the save runs does nothing.
  EXPECT_EQ(press("enter"), Labels{});
}

TEST_F(SettingsKeysTest, ChoicesCycleAndSaveTheValueItself) {
  EXPECT_EQ(selectedKey(), "general.log_level");  // "info", the second choice
  EXPECT_EQ(press("enter"), Labels{});
  EXPECT_TRUE(m.settingsEditing);
  EXPECT_EQ(m.settingsEnumIndex, 1);
  struct Case {
    const char* key;
    int64_t choice;
  };
  const Case cases[] = {{"j", 2}, {" ", 0}, {"tab", 1}, {"down", 2}, {"right", 0}, {"l", 1},
                        {"k", 0}, {"h", 2}, {"up", 1}, {"left", 0}, {"shift+tab", 2}, {"x", 2}};
  // The cases are chained over three choices, starting from index 1: "j" gives 2, the space wraps
  // to 0, and so on. The last one leaves index 2, which is why "warn" is saved below.
  for (const Case& c : cases) {
    press(c.key);
    EXPECT_EQ(m.settingsEnumIndex, c.choice) << c.key;
  }
  settingUpdateResultMsg result;
  term::Cmd cmd = handleSettingsKey(m, term::makeKey("enter"));
  EXPECT_FALSE(m.settingsEditing);
  EXPECT_EQ(m.status, "Saving general.log_level...");
  EXPECT_NE(runSave(std::move(cmd), result).find(R"("value":"warn")"), std::string::npos);
  // esc leaves without sending; a current value outside the choices starts at the first.
  m.busy = false;
  m.settingsModules[0].Fields[0].Value = "trace";
  press("enter");
  EXPECT_EQ(m.settingsEnumIndex, 0);
  EXPECT_EQ(press("esc"), Labels{});
  EXPECT_FALSE(m.settingsEditing);
}

TEST_F(SettingsKeysTest, TextEditorPrefillsParsesAndSaves) {
  select("general.max_turns");
  EXPECT_FALSE(press("enter").empty());  // the editor's blink
  EXPECT_TRUE(m.settingsEditing);
  EXPECT_EQ(m.settingsInput.value(), "30");
  EXPECT_EQ(m.settingsInput.placeholder, "integer value");
  EXPECT_EQ(m.settingsInput.echoMode, widgets::EchoMode::Normal);
  // The keys are appended to the prefilled "30", giving "30q.5", which is no integer. The refused
  // text stays in the editor, and five backspaces then empty it.
  type("q.5");  // "q" is text here
  EXPECT_EQ(m.mode, modeSettings);
  EXPECT_EQ(press("enter"), Labels{});
  EXPECT_EQ(m.status, "general.max_turns must be an integer");
  EXPECT_TRUE(m.settingsEditing);
  EXPECT_EQ(m.settingsInput.value(), "30q.5");
  for (int i = 0; i < 5; ++i) press("backspace");
  // The blanks around the number are accepted, and the request carries 42 as a number, not as a
  // string.
  type(" 42 ");
  settingUpdateResultMsg result;
  term::Cmd cmd = handleSettingsKey(m, term::makeKey("enter"));
  EXPECT_FALSE(m.settingsEditing);
  EXPECT_FALSE(m.settingsInput.focused());
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "Saving general.max_turns...");
  EXPECT_NE(runSave(std::move(cmd), result).find(R"({"key":"general.max_turns","value":42})"), std::string::npos);
  // esc ends an edit without sending.
  m.busy = false;
  press("enter");
  EXPECT_EQ(press("esc"), Labels{});
  EXPECT_FALSE(m.settingsEditing);
  EXPECT_FALSE(m.busy);
}

// A reload during an edit may move the rows: the value still goes to the
// setting the edit began on, and the selection follows it.
TEST_F(SettingsKeysTest, AReloadThatMovesTheRowsKeepsTheEditOnItsSetting) {
  struct Case {
    const char* name;
    const char* key;
    std::function<void(std::vector<protocol::ConfigField>&)> reorder;
    std::vector<std::string> keys;  // typed into the editor before enter
    const char* saved;
  };
  // Moves one field to another position. It is copied before the erase, and `to` counts positions
  // in the list without it: from 1 to 5 among six fields inserts at the end of the remaining five.
  const auto fieldAt = [](std::vector<protocol::ConfigField>& fields, size_t from, size_t to) {
    protocol::ConfigField moved = fields[from];
    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(from));
    fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(to), moved);
  };
  // The numbers follow from the prefilled "30": two backspaces, "4" and "2" make 42, while one
  // backspace and "7" make 37. The choice starts at "info", and one "j" moves it to "warn".
  const Case cases[] = {
      {"text, a row added above",
       "general.max_turns",
       [](auto& fields) { fields.insert(fields.begin(), textField("general.added")); },
       {"backspace", "backspace", "4", "2"},
       R"({"key":"general.max_turns","value":42})"},
      {"text, moved to the end", "general.max_turns", [&](auto& fields) { fieldAt(fields, 1, 5); },
       {"backspace", "7"}, R"({"key":"general.max_turns","value":37})"},
      {"choice, moved down", "general.log_level", [&](auto& fields) { fieldAt(fields, 0, 3); }, {"j"},
       R"({"key":"general.log_level","value":"warn"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.busy = false;
    // The previous case left its reordered schema in the model, so each case starts from a fresh
    // one.
    m.settingsModules = testing_settings::settingsSchema();
    openSettings(m, "");
    select(c.key);
    press("enter");
    ASSERT_TRUE(m.settingsEditing);
    std::vector<protocol::ConfigModule> reloaded = testing_settings::settingsSchema();
    c.reorder(reloaded[0].Fields);
    // The reload arrives while the editor is open, between the start of the edit and its first
    // typed key.
    handleSettingsSchemaResult(m, {reloaded, std::nullopt, peer.transport()});
    EXPECT_EQ(selectedKey(), c.key);
    for (const std::string& key : c.keys) press(key);
    settingUpdateResultMsg result;
    term::Cmd cmd = handleSettingsKey(m, term::makeKey("enter"));
    EXPECT_EQ(m.status, std::string("Saving ") + c.key + "...");
    EXPECT_NE(runSave(std::move(cmd), result).find(c.saved), std::string::npos);
  }
}

TEST_F(SettingsKeysTest, ASecretEditorStartsEmptyAndMasked) {
  // The first row of this module is provider.api_key, a secret.
  m.settingsModuleIndex = 1;
  press("enter");
  EXPECT_TRUE(m.settingsEditing);
  EXPECT_EQ(m.settingsInput.value(), "");
  EXPECT_EQ(m.settingsInput.echoMode, widgets::EchoMode::Password);
  EXPECT_EQ(m.settingsInput.placeholder, "enter new secret · empty clears");
  settingUpdateResultMsg result;
  // Enter on the untouched editor sends an empty string, which is how a secret is cleared, so
  // opening a secret and pressing Enter is not a cancel.
  EXPECT_NE(runSave(handleSettingsKey(m, term::makeKey("enter")), result).find(R"("value":"")"), std::string::npos);
  // The next plain field shows its text again.
  m.busy = false;
  press("j");
  press("enter");
  // The masking of the secret must not carry over: beginValueEditor sets the echo mode each time
  // it opens the text input.
  EXPECT_EQ(m.settingsInput.echoMode, widgets::EchoMode::Normal);
  EXPECT_EQ(m.settingsInput.value(), "https://api.example");
}

TEST_F(SettingsKeysTest, PlaceholdersByField) {
  struct Case {
    const char* type;
    bool secret;
    const char* placeholder;
    const char* shown;
  };
  // A placeholder of blanks counts as none, one with text keeps its outer spaces, and a secret
  // ignores its own placeholder.
  const Case cases[] = {
      {"json", false, "", "JSON value"},          {"number", false, "  ", "number value"},
      {"integer", false, "", "integer value"},    {"string", false, "", "text value"},
      {"string", false, " a path ", " a path "},  {"string", true, "a path", "enter new secret · empty clears"},
  };
  for (const Case& c : cases) {
    protocol::ConfigField f = textField("k");
    f.Type = c.type;
    f.Secret = c.secret;
    f.Placeholder = c.placeholder;
    EXPECT_EQ(settingsInputPlaceholder(f), c.shown) << c.type;
  }
}

TEST_F(SettingsKeysTest, ALongJsonValueIsPrefilledCutAndRefusedUnchanged) {
  // Even written without spaces this array takes 8001 bytes: 6000 for the quoted strings, 1999
  // commas and two brackets. That is well past the limit on prefilled text.
  m.settingsModules[0].Fields[4].Value = base::json::Value(std::vector<base::json::Value>(2000, "x"));
  select("general.tags");
  press("enter");
  // The prefill holds 4000 bytes of the value and three dots. Cut in that way it is no longer
  // valid JSON, so Enter reports an error instead of saving a shortened value over the full one.
  EXPECT_EQ(m.settingsInput.value().size(), 4003u);
  EXPECT_TRUE(m.settingsInput.value().ends_with("..."));
  EXPECT_EQ(press("enter"), Labels{});
  EXPECT_TRUE(m.status.starts_with("general.tags must be valid JSON: ")) << m.status;
  EXPECT_TRUE(m.settingsEditing);
}

TEST_F(SettingsKeysTest, BusyRefusesEditsAndAVanishedRowEndsOne) {
  m.busy = true;
  EXPECT_EQ(press("enter"), Labels{});
  EXPECT_FALSE(m.settingsEditing);
  // A refused edit leaves the status line as it was.
  EXPECT_EQ(m.status, "New session · first message creates a child chain");
  m.busy = false;
  select("general.workspace");
  press("enter");
  EXPECT_EQ(m.settingsInput.placeholder, "absolute path");
  // Two rows remain and general.workspace is not among them, so the next key finds no edited row
  // and ends the edit.
  m.settingsModules[0].Fields.resize(2);  // a reload dropped the row
  EXPECT_EQ(press("x"), Labels{});
  EXPECT_FALSE(m.settingsEditing);
  EXPECT_EQ(m.settingsInput.value(), "/srv/work");  // the key was dropped
}

// Enter on this row goes to beginAuthTokenAction before the general path can open an editor or
// claim the busy flag.
TEST_F(SettingsKeysTest, TheTokenRowIsNeverSavedAsASetting) {
  m.settingsModuleIndex = 3;
  EXPECT_EQ(press("enter"), Labels{});
  EXPECT_FALSE(m.settingsEditing);
  EXPECT_FALSE(m.busy);
}

// Clicks in content coordinates on the 102 x 30 panel of a 120 x 40 screen:
// the module column is 24 cells, the divider 24 to 26, rows from line 3.
TEST_F(SettingsKeysTest, Clicks) {
  const modalRect rect = settingsModalGeometryFor(120, 40);
  struct Case {
    int x, y;
    int64_t row, module;
    bool editing;
    Labels commands;
  };
  const Case cases[] = {
      {30, 4, 1, 0, false, {}},               // a field row selects it
      {30, 4, 1, 0, true, {}},                // the selected text row begins editing (blink)
      {30, 4, 1, 0, false, {}},               // and a second click cancels the edit
      {30, 1, 1, 0, false, {}},               // the blank line
      {30, 2, 1, 0, false, {}},               // the header
      {25, 5, 1, 0, false, {}},               // the divider
      {30, 16, 1, 0, false, {}},              // line 16: past the 13 list lines
      {30, 12, 1, 0, false, {}},              // a list line without a row
      {5, 4, 0, 1, false, {}},                // a module line makes it current
      {5, 9, 0, 1, false, {}},                // a line without a module
      {5, 3, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    const Labels commands = testing_model::labels(handleSettingsMouse(m, rect, c.x, c.y));
    if (c.editing) {
      EXPECT_FALSE(commands.empty()) << c.x << "," << c.y;  // the editor's blink
    } else {
      EXPECT_EQ(commands, c.commands) << c.x << "," << c.y;
    }
    EXPECT_EQ(m.settingsFieldIndex, c.row) << c.x << "," << c.y;
    EXPECT_EQ(m.settingsModuleIndex, c.module) << c.x << "," << c.y;
    EXPECT_EQ(m.settingsEditing, c.editing) << c.x << "," << c.y;
  }
  // The search line starts searching, anywhere across.
  EXPECT_FALSE(testing_model::labels(handleSettingsMouse(m, rect, 90, 0)).empty());
  EXPECT_TRUE(m.settingsSearching);
}

TEST_F(SettingsKeysTest, ClicksOnABooleanAndUnderASearch) {
  const modalRect rect = settingsModalGeometryFor(120, 40);
  m.settingsFieldIndex = 3;  // general.stream, the selected row
  EXPECT_EQ(testing_model::labels(handleSettingsMouse(m, rect, 40, 6)), Labels{"updateSetting"});
  EXPECT_TRUE(m.busy);
  m.busy = false;
  // The text is set without starting a search, as if Enter had kept it as a filter.
  m.settingsSearch.setValue("upstream");
  m.settingsFieldIndex = 0;
  handleSettingsMouse(m, rect, 5, 4);  // module lines do nothing under a search
  EXPECT_EQ(m.settingsModuleIndex, 0);
  handleSettingsMouse(m, rect, 40, 4);
  EXPECT_EQ(m.settingsFieldIndex, 1);
}

TEST_F(SettingsKeysTest, WheelMovesModulesOrRowsClamped) {
  const modalRect rect = settingsModalGeometryFor(120, 40);
  struct Case {
    int x, delta;
    int64_t row, module;
  };
  // These cases are chained too: the rows go 3, then 6 cut to 5, then 2, then -1 raised to 0. The
  // modules go to 3, stay there, and return to 0.
  const Case cases[] = {
      {40, +3, 3, 0}, {40, +3, 5, 0}, {40, -3, 2, 0}, {40, -3, 0, 0},  // rows, clamped
      {5, +3, 0, 3},  {5, +3, 0, 3},  {5, -3, 0, 0},                   // modules, clamped, row 0
  };
  for (const Case& c : cases) {
    // Both flags are set again for each turn of the wheel. Turning it over either column ends the
    // edit, but just the module column, the 24 cells on the left, drops the token's confirmation,
    // even when the module is already the last.
    m.settingsEditing = true;
    m.authTokenConfirming = true;
    handleSettingsWheel(m, rect, c.x, c.delta);
    EXPECT_EQ(m.settingsFieldIndex, c.row) << c.x << " " << c.delta;
    EXPECT_EQ(m.settingsModuleIndex, c.module) << c.x << " " << c.delta;
    EXPECT_FALSE(m.settingsEditing);
    EXPECT_EQ(m.authTokenConfirming, c.x >= 24) << c.x;  // a module switch disarms the token
  }
  m.settingsSearch.setValue("general");
  handleSettingsWheel(m, rect, 5, +3);  // under a search the module column scrolls the rows
  EXPECT_EQ(m.settingsModuleIndex, 0);
  EXPECT_EQ(m.settingsFieldIndex, 3);
}

}  // namespace
}  // namespace ozmira::tui
