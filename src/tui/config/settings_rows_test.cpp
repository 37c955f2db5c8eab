/*
 * Checks the settings rows, the selection and the stored values against a small fixed schema,
 * along with the completions built from the same settings. Each test starts from a fresh copy of
 * that schema, with general, provider and memory at 0, 1 and 2. The token's security module isn't
 * in it: the list functions add it as number 3. Most tests change the model's indices or search
 * text and then compare the listed keys.
 */
#include "tui/config/settings_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/config/auth_token_row.h"
#include "tui/config/settings_test_support.h"
#include "tui/state/model_test_support.h"
#include "tui/state/settings_queries.h"

namespace ozmira::tui {
namespace {

// Reduces rows to their keys, so one comparison checks which rows are listed and in what order.
std::vector<std::string> keys(const std::vector<settingsEntry>& rows) {
  std::vector<std::string> out;
  for (const settingsEntry& row : rows) out.push_back(row.Field.Key);
  return out;
}

class SettingsRowsTest : public ::testing::Test {
 protected:
  // Runs before each test body, so a test may clear or replace the schema without touching the
  // next one.
  void SetUp() override { m.settingsModules = testing_settings::settingsSchema(); }

  // Sets only the search text, not the searching flag; the rows depend on the text alone.
  void search(const std::string& text) { m.settingsSearch.setValue(text); }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

// The token row has to be reachable before any schema has loaded, so the list makes up a whole
// security module for it.
TEST_F(SettingsRowsTest, WithoutASchemaTheSecurityModuleHoldsTheTokenRow) {
  m.settingsModules.clear();
  const auto modules = settingsModulesWithAuthToken(m);
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0].Module, "security");
  EXPECT_EQ(modules[0].Title, "Security");
  EXPECT_EQ(modules[0].Description, "Management API authentication and bootstrap secrets.");
  ASSERT_EQ(modules[0].Fields.size(), 1u);
  EXPECT_EQ(modules[0].Fields[0].Key, kAuthTokenKey);
  EXPECT_TRUE(modules[0].Fields[0].Secret);
  EXPECT_EQ(modules[0].Fields[0].Value, "");
  // Both indices lie past the only module and its only row, so each must come back to 0.
  m.settingsModuleIndex = 4;
  m.settingsFieldIndex = 7;
  clampSettingsSelection(m);
  EXPECT_EQ(m.settingsModuleIndex, 0);
  EXPECT_EQ(m.settingsFieldIndex, 0);
}

TEST_F(SettingsRowsTest, TheTokenRowJoinsTheSchemasSecurityModule) {
  // The name differs in case and the title is blank, so this checks that the module is still
  // recognised and that both are put right. The second security module must stay as it is, since
  // the token row joins only the first.
  protocol::ConfigModule security{"Security", "   ", "", {}};
  protocol::ConfigField old;
  old.Key = std::string(kAuthTokenKey);
  old.Value = "leaked-token";
  protocol::ConfigField other;
  other.Key = "security.cors";
  security.Fields = {old, other};
  protocol::ConfigModule second{"security", "Second", "", {other}};
  m.settingsModules = {security, second};
  m.attachAPIToken = "held";  // a token counts as configured: the row reads "***", never the token
  const auto modules = settingsModulesWithAuthToken(m);
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules[0].Module, "security");
  EXPECT_EQ(modules[0].Title, "Security");
  ASSERT_EQ(modules[0].Fields.size(), 2u);
  EXPECT_EQ(modules[0].Fields[0].Key, kAuthTokenKey);  // replaced in place
  EXPECT_EQ(modules[0].Fields[0].Value, "***");
  EXPECT_EQ(modules[1], second);
  EXPECT_EQ(m.settingsModules[0].Fields[0].Value, "leaked-token");  // the held list is untouched
}

TEST_F(SettingsRowsTest, RowsOfTheCurrentModuleOrOfASearchAcrossModules) {
  // One case is a module index, a search text and the keys expected, in order.
  struct Case {
    int64_t module;
    const char* search;
    std::vector<std::string> rows;
  };
  // With a blank search the module index picks the rows; with any other text it has no effect.
  // That is why module 1 with "general" still lists the fields of module 0.
  const Case cases[] = {
      {0, "", {"general.log_level", "general.max_turns", "general.temperature", "general.stream", "general.tags",
               "general.workspace"}},
      {2, "", {"memory.retention_days"}},  // the learning switches are never rows
      {3, "", {std::string(kAuthTokenKey)}},
      {0, "upstream", {"provider.api_key", "provider.base_url"}},  // descriptions, any module
      {0, "  TEMPERATURE ", {"general.temperature"}},               // trimmed, any case
      {2, "learning", {}},                                          // hidden keys stay hidden
      {0, "memory", {"memory.retention_days"}},                     // a module name
      {1, "general", {"general.log_level", "general.max_turns", "general.temperature", "general.stream",
                      "general.tags", "general.workspace"}},
      {0, "   ", {"general.log_level", "general.max_turns", "general.temperature", "general.stream", "general.tags",
                  "general.workspace"}},  // blanks filter nothing
      {0, "nothing like it", {}},
  };
  for (const Case& c : cases) {
    m.settingsModuleIndex = c.module;
    search(c.search);
    // The search text is printed on failure, to tell which case broke.
    EXPECT_EQ(keys(settingsEntries(m)), c.rows) << c.search;
  }
  search("upstream");
  const auto rows = settingsEntries(m);
  // The indices point into the module list, not the result: the first match is row 0 but belongs
  // to module 1.
  EXPECT_EQ(rows[0].ModuleIndex, 1);
  EXPECT_EQ(rows[1].FieldIndex, 1);
  EXPECT_EQ(rows[0].ModuleName, "provider");
  EXPECT_EQ(rows[0].ModuleTitle, "Provider");
}

TEST_F(SettingsRowsTest, SelectionAndModuleMoves) {
  // The general module has six rows, so 9 selects nothing until the clamp brings it to 5, the last
  // one.
  m.settingsFieldIndex = 9;
  EXPECT_FALSE(selectedSetting(m).has_value());
  clampSettingsSelection(m);
  EXPECT_EQ(m.settingsFieldIndex, 5);
  EXPECT_EQ(selectedSetting(m)->Field.Key, "general.workspace");

  m.settingsModuleIndex = 3;  // the last: security
  m.authTokenConfirming = true;
  // One step past the last module wraps to the first, and the step back wraps to the last again.
  moveSettingsModule(m, +1);
  EXPECT_EQ(m.settingsModuleIndex, 0);
  EXPECT_EQ(m.settingsFieldIndex, 0);
  EXPECT_FALSE(m.authTokenConfirming);
  moveSettingsModule(m, -1);
  EXPECT_EQ(m.settingsModuleIndex, 3);

  // Two rows match, so row 1 is valid here, and a module move that wasn't ignored would show by
  // resetting it to 0.
  search("upstream");
  m.settingsFieldIndex = 1;
  moveSettingsModule(m, +1);  // a search spans every module: nothing moves
  EXPECT_EQ(m.settingsModuleIndex, 3);
  EXPECT_EQ(m.settingsFieldIndex, 1);
}

TEST_F(SettingsRowsTest, OpeningKeepsTheModuleAndTakesTheQuery) {
  m.settingsModuleIndex = 1;
  m.settingsFieldIndex = 1;
  // All three flags are set first, so that the checks below prove that opening clears them.
  m.settingsSearching = true;
  m.settingsEditing = true;
  m.authTokenConfirming = true;
  openSettings(m, "");
  EXPECT_EQ(m.mode, modeSettings);
  EXPECT_FALSE(m.settingsSearching);
  EXPECT_FALSE(m.settingsEditing);
  EXPECT_FALSE(m.authTokenConfirming);
  EXPECT_EQ(m.settingsModuleIndex, 1);
  EXPECT_EQ(m.settingsFieldIndex, 1);
  // The query matches a single row, so the old row 1 would be out of range; opening with a query
  // starts at 0.
  openSettings(m, "  provider.base_url ");
  EXPECT_EQ(m.settingsSearch.value(), "provider.base_url");
  EXPECT_EQ(m.settingsFieldIndex, 0);
  EXPECT_EQ(keys(settingsEntries(m)), std::vector<std::string>{"provider.base_url"});
}

TEST_F(SettingsRowsTest, ApplyingASavedValue) {
  applySettingValue(m, "general.max_turns", 50.0);
  EXPECT_EQ(m.settingsModules[0].Fields[1].Value, 50.0);
  struct Case {
    base::json::Value saved;
    const char* stored;
  };
  // A secret keeps only whether it is set. Blank and empty text both store an empty string, and a
  // number counts as set.
  for (const Case& c : {Case{"new-secret", "***"}, Case{"   ", ""}, Case{"", ""}, Case{42.0, "***"}}) {
    applySettingValue(m, "provider.api_key", c.saved);
    EXPECT_EQ(m.settingsModules[1].Fields[0].Value, c.stored) << c.saved.dump();
  }
  // A copy of the whole schema, so the comparison would catch a change to any field, not just to
  // the one named.
  const auto before = m.settingsModules;
  applySettingValue(m, "no.such.key", 1.0);
  applySettingValue(m, kAuthTokenKey, "token");  // not part of the schema
  EXPECT_EQ(m.settingsModules, before);
}

TEST_F(SettingsRowsTest, CompletionsNameModuleAndCurrentValue) {
  const auto rows = settingArgumentSuggestions(m, "");
  // Six general, two provider and three memory fields plus the token row make 12. That puts
  // provider at 6, memory at 8 and the token at 11.
  ASSERT_EQ(rows.size(), 12u);  // hidden keys included, the token row last
  EXPECT_EQ(rows[0], (commandCompletion{"/setting general.log_level", "/setting general.log_level",
                                        "general.log_level", "General · current info"}));
  EXPECT_EQ(rows[3].Description, "General · current on");
  EXPECT_EQ(rows[6].Description, "Provider · current ●●● set");  // the secret itself never
  EXPECT_EQ(rows[8].Label, "memory.periodic_learning.episodic_enabled");
  EXPECT_EQ(rows[11].Label, kAuthTokenKey);
  EXPECT_EQ(rows[11].Description, "Security · current EMPTY");
  // Once a token is configured the description changes from EMPTY to SET with the preview text
  // after it.
  m.authTokenStatus.Configured = true;
  m.authTokenStatus.TokenPreview = "ab…yz";
  EXPECT_EQ(settingArgumentSuggestions(m, "auth").back().Description, "Security · current SET · ab…yz");
  const auto matches = settingArgumentSuggestions(m, "upstream");
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[1].Execute, "/setting provider.base_url");
}

TEST_F(SettingsRowsTest, CompletionsStopAfterTwentyFour) {
  protocol::ConfigModule big{"big", "Big", "", {}};
  // More fields than the limit, so the result must stop at 24 with big.f23 last; the token row,
  // which would follow, no longer fits.
  for (int i = 0; i < 40; ++i) {
    protocol::ConfigField f;
    f.Key = "big.f" + std::to_string(i);
    f.Type = "string";
    big.Fields.push_back(f);
  }
  m.settingsModules = {big};
  const auto rows = settingArgumentSuggestions(m, "");
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows.front().Label, "big.f0");
  EXPECT_EQ(rows.back().Label, "big.f23");
  // The field was given no value, which the completion shows as a dash.
  EXPECT_EQ(rows.back().Description, "Big · current -");
}

}  // namespace
}  // namespace ozmira::tui
