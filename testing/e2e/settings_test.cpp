// The settings panel in the real ozmira binary in tmux, against the test
// runtime serving a schema with every field type, a secret and choices:
// opening it, saving an edited value, a click, a failed save, and that a
// secret's value and default never reach the screen. The panel covers the
// status line: it is read on the main screen once the panel is closed.
#include <string>

#include <gtest/gtest.h>

#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using nlohmann::json;

using SettingsE2E = TmuxClientTest;

constexpr const char* kSecretValue = "sk-live-4f9a";
constexpr const char* kSecretDefault = "sk-default-77c1";

json schema() {
  const json general = {
      {"module", "general"},
      {"title", "General"},
      {"description", "Core runtime behaviour"},
      {"fields",
       {{{"key", "general.max_turns"}, {"type", "integer"}, {"description", "Turn limit per message"},
         {"minimum", 1}, {"maximum", 100}, {"value", 30}, {"default", 20}},
        {{"key", "general.temperature"}, {"type", "number"}, {"value", 0.7}, {"default", 0.7}},
        {{"key", "general.stream"}, {"type", "boolean"}, {"value", true}, {"default", true}},
        {{"key", "general.log_level"}, {"type", "string"}, {"enum", {"debug", "info", "warn"}}, {"value", "info"},
         {"default", "info"}},
        {{"key", "general.tags"}, {"type", "json"}, {"value", {"a"}}, {"default", json::array()}},
        {{"key", "general.workspace"}, {"type", "string"}, {"value", "/srv/work"}, {"default", ""}}}}};
  const json provider = {
      {"module", "provider"},
      {"title", "Provider"},
      {"fields",
       {{{"key", "provider.api_key"}, {"type", "string"}, {"secret", true}, {"description", "Upstream key"},
         {"value", kSecretValue}, {"default", kSecretDefault}}}}};
  return {{"modules", {general, provider}}};
}

json scenario(const json& updateReply) {
  // The token's status, asked for on opening, never comes: its answer would
  // cover the status line these tests read.
  return {{"methods",
           {{"config.schema", {{"result", schema()}}},
            {"config.update", updateReply},
            {"auth.token.status", {{"silence", true}}}}}};
}

TEST_F(SettingsE2E, EditingAValueSavesItAndReloadsTheSchema) {
  start(scenario({{"result", {{"key", "general.max_turns"}, {"value", 42}}}}));
  press({"C-g"});
  expectScreen("Ozmira Settings");
  expectScreen("Turn limit per message");
  ASSERT_EQ(requests("config.schema").size(), 1u);
  press({"Enter"});
  expectScreen("EDITING · type the new value");
  press({"BSpace", "BSpace"});
  ASSERT_TRUE(tmux->sendText("42"));
  press({"Enter"});
  auto reloaded = tmux->waitFor([&](const std::string&) { return requests("config.schema").size() == 2; });
  EXPECT_TRUE(reloaded) << reloaded.error().message();
  const auto updates = requests("config.update");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]["params"], (json{{"key", "general.max_turns"}, {"value", 42}}));
  press({"Escape"});
  expectScreen("Saved · general.max_turns applies immediately");
}

TEST_F(SettingsE2E, AClickOnTheSelectedBooleanTogglesIt) {
  start(scenario(json::object()));
  send("/settings stream");
  expectScreen("MATCHES  2");  // general.stream, then the provider's "Upstream key"
  // The 110 x 30 panel of a 130 x 40 screen sits at (10, 5): its first list
  // line is screen row 5 + 5 + 3 = 13, the field column from column
  // 10 + 3 + 26 + 3 = 42. SGR coordinates count from 1.
  ASSERT_TRUE(tmux->sendBytes("\x1b[<0;60;14M\x1b[<0;60;14m"));
  auto saved = tmux->waitFor([&](const std::string&) { return requests("config.update").size() == 1; });
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ(requests("config.update")[0]["params"], (json{{"key", "general.stream"}, {"value", false}}));
  press({"Escape"});
  expectScreen("Saved · general.stream applies immediately");
}

TEST_F(SettingsE2E, ASaveErrorIsShownWithItsMessage) {
  start(scenario({{"error", {{"code", "invalid"}, {"message", "value out of range"}}}}));
  send("/setting general.log_level");
  expectScreen("MATCHES  1");
  press({"Enter"});
  expectScreen("EDITING · choose a value");
  press({"Right", "Enter"});
  auto sent = tmux->waitFor([&](const std::string&) { return requests("config.update").size() == 1; });
  ASSERT_TRUE(sent) << sent.error().message();
  // The open panel shows its save's failure; the status line has it too.
  const int row = rowOf("Save failed: value out of range");
  EXPECT_EQ(row, rowOf("Ozmira Settings") + 1);
  press({"Escape"});
  expectScreen("Save failed: value out of range");
  const auto updates = requests("config.update");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]["params"], (json{{"key", "general.log_level"}, {"value", "warn"}}));
}

TEST_F(SettingsE2E, ASecretsValueAndDefaultAppearNowhere) {
  start(scenario(json::object()));
  press({"C-g"});
  expectScreen("Turn limit per message");  // the schema is in
  press({"Tab"});
  expectScreen("Upstream key");
  auto screen = tmux->waitFor([](const std::string& s) { return shows(s, "default SET") && shows(s, "secret"); });
  ASSERT_TRUE(screen) << screen.error().message();
  EXPECT_FALSE(shows(*screen, kSecretValue)) << *screen;
  EXPECT_FALSE(shows(*screen, kSecretDefault)) << *screen;
  EXPECT_FALSE(shows(*screen, "sk-")) << *screen;
  // Editing it starts empty and masks what is typed.
  press({"Enter"});
  expectScreen("enter new secret · empty clears");
  ASSERT_TRUE(tmux->sendText("sk-typed"));
  expectScreen("••••••••");
  const auto typed = tmux->capture();
  ASSERT_TRUE(typed);
  EXPECT_FALSE(shows(*typed, "sk-")) << *typed;
  // The completions on the main screen hold no secret either.
  press({"Escape", "Escape"});
  expectGone("Ozmira Settings");
  expectScreen(kReady);
  ASSERT_TRUE(tmux->sendText("/setting api_key"));
  auto palette = tmux->waitFor([](const std::string& s) { return shows(s, "Provider · current ●●● set"); });
  ASSERT_TRUE(palette) << palette.error().message();
  EXPECT_FALSE(shows(*palette, "sk-")) << *palette;
}

}  // namespace
}  // namespace ozmira::e2e
