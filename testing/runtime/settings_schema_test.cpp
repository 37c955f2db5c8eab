/*
 * Drives the settings through their public methods alone, with no socket between. The first test
 * updates each field of the fixture and compares both the update's reply and the next listing,
 * since the two build the shown value separately. The second sends values that each break one
 * rule, compares the exact message, and then checks that a refused update changed nothing. Each
 * test builds its own schema, so updates in one can't reach the other.
 */
#include "runtime/settings_schema.h"

#include <gtest/gtest.h>

namespace ozmira::testruntime {
namespace {

// One module whose fields differ in type and limits, so that each check has a field to meet.
// agent.temperature has a minimum but no maximum, which brings out the "at least" wording;
// agent.max_turns has both and brings out "between".
std::shared_ptr<SettingsSchema> settings() {
  auto made = SettingsSchema::fromJson({{"modules",
                                         {{{"module", "agent"},
                                           {"fields",
                                            {{{"key", "agent.max_turns"}, {"type", "integer"}, {"minimum", 1},
                                              {"maximum", 200}, {"value", 40}, {"default", 40}},
                                             {{"key", "agent.temperature"}, {"type", "number"}, {"minimum", 0},
                                              {"value", 0.7}},
                                             {{"key", "agent.stream"}, {"type", "boolean"}, {"value", true}},
                                             {{"key", "agent.approval"}, {"type", "string"},
                                              {"enum", {"ask", "auto"}}, {"value", "ask"}},
                                             {{"key", "agent.note"}, {"type", "string"}, {"value", ""}},
                                             {{"key", "agent.limits"}, {"type", "json"}, {"value", {{"bash", 60}}}},
                                             {{"key", "agent.search_key"}, {"type", "string"}, {"secret", true},
                                              {"value", ""}}}}}}}});
  // The message is evaluated only when the check fails, so error() is read only when there is one.
  EXPECT_TRUE(made) << made.error();
  return made ? *made : nullptr;
}

// Reads a value back through the listing, so a secret comes out masked. It looks in the first
// module only, the one settings() builds, and gives null for an unknown key.
json valueOf(SettingsSchema& schema, const std::string& key) {
  auto reply = schema.answer("config.schema", json::object());
  EXPECT_TRUE(reply && reply->result);
  for (const auto& field : (*reply->result)["modules"][0]["fields"]) {
    if (field["key"] == key) return field["value"];
  }
  return json();
}

TEST(SettingsSchema, ASavedValueIsWhatTheSchemaShowsNext) {
  auto schema = settings();
  struct Case {
    std::string key;
    json value;
    // Differs from value where the runtime changes it: 120.0 is kept as 120, and the secret is
    // shown as "***".
    json shown;
  } cases[] = {
      {"agent.max_turns", 120.0, 120},  // a whole number sent as a double
      {"agent.temperature", 1.25, 1.25},
      {"agent.stream", false, false},
      {"agent.approval", "auto", "auto"},
      {"agent.note", "  keep blanks  ", "  keep blanks  "},
      {"agent.limits", json::array({1, 2}), json::array({1, 2})},
      {"agent.search_key", "secret-value", "***"},
  };
  for (const auto& c : cases) {
    auto reply = schema->answer("config.update", {{"key", c.key}, {"value", c.value}});
    // ASSERT leaves the test here, before the lines below dereference a result that isn't there.
    ASSERT_TRUE(reply && reply->result) << c.key << ": " << (reply && reply->error ? reply->error->dump() : "");
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(*reply->result, (json{{"key", c.key}, {"value", c.shown}})) << c.key;
    EXPECT_EQ(valueOf(*schema, c.key), c.shown) << c.key;
  }
  // An empty secret clears it.
  schema->answer("config.update", {{"key", "agent.search_key"}, {"value", ""}});
  // The loop left this secret set, so "" here can only come from the clearing update.
  EXPECT_EQ(valueOf(*schema, "agent.search_key"), "");
}

TEST(SettingsSchema, ValuesThatDoNotFitTheirFieldAreRefused) {
  auto schema = settings();
  struct Case {
    std::string key;
    json value;
    // The full text is compared, so the wording and the way bounds are printed are part of what is
    // tested: 1 and 200, without decimals.
    std::string error;
  } cases[] = {
      {"agent.max_turns", 0, "agent.max_turns must be between 1 and 200"},
      {"agent.max_turns", 4.5, "agent.max_turns must be an integer"},
      {"agent.temperature", -1, "agent.temperature must be at least 0"},
      {"agent.temperature", "warm", "agent.temperature must be a number"},
      {"agent.stream", "yes", "agent.stream must be true or false"},
      {"agent.approval", "never", "agent.approval must be one of ask / auto"},
      {"agent.note", 5, "agent.note must be a text"},
      {"agent.nothing", 1, "unknown setting \"agent.nothing\""},
  };
  for (const auto& c : cases) {
    auto reply = schema->answer("config.update", {{"key", c.key}, {"value", c.value}});
    ASSERT_TRUE(reply && reply->error) << c.key;
    EXPECT_EQ((*reply->error)["message"], c.error);
  }
  // Still the fixture's 40: neither 0 nor 4.5 from the table was stored.
  EXPECT_EQ(valueOf(*schema, "agent.max_turns"), 40);
  // The first spec has a field without a key; the second is not an object at all.
  EXPECT_FALSE(SettingsSchema::fromJson({{"modules", {{{"fields", {{{"type", "string"}}}}}}}}));
  EXPECT_FALSE(SettingsSchema::fromJson(json::array()));
}

}  // namespace
}  // namespace ozmira::testruntime
