// The plugins, skills and applications panels in the real ozmira binary in
// tmux, against the test runtime: each lists, acts on the selected row and
// reloads its list, as the runtime's request log shows; "/apps install"
// sends the path as typed; a failed action shows its prefix and message.
// The panels cover the status line: what their keys set there is read on
// their subtitle row, and the rest on the main screen once the panel is
// closed.
#include <string>

#include <gtest/gtest.h>

#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using nlohmann::json;

json plugins() {
  return json::array({{{"id", "git"}, {"name", "Git tools"}, {"type", "builtin"}, {"is_enabled", true},
                       {"version", "1.4"}, {"description", "Repository helpers"}},
                      {{"id", "web"}, {"is_enabled", false}, {"status", "crashed"}}});
}

class ExtensionsE2E : public TmuxClientTest {
 protected:
  // Waits until the runtime has logged `count` requests of the method.
  void waitForRequests(const std::string& method, size_t count) {
    auto logged = tmux->waitFor([&](const std::string&) { return requests(method).size() == count; });
    ASSERT_TRUE(logged) << method << ": " << logged.error().message();
  }
};

TEST_F(ExtensionsE2E, PluginsListToggleAndReload) {
  start({{"methods",
          {{"plugins.list", {{"result", plugins()}}},
           {"plugins.disable", {{"result", {{"status", "disabled"}, {"id", "git"}}}}},
           {"plugins.enable", {{"error", {{"code", "locked"}, {"message", "plugin is locked"}}}}}}}});
  send("/plugins");
  expectScreen("2 plugin(s) · 1 enabled");
  expectScreen("Git tools  on · enabled");
  expectScreen("Repository helpers");  // the selected row's description
  expectScreen("web  off · crashed");
  EXPECT_EQ(requests("plugins.list")[0]["params"], json::object());
  // The 100 x 26 panel of a 130 x 40 screen sits at (15, 7): its first entry
  // is screen row 14 (15 in SGR). A click on the selected entry toggles it.
  ASSERT_TRUE(tmux->sendBytes("\x1b[<0;30;15M\x1b[<0;30;15m"));
  waitForRequests("plugins.disable", 1);
  EXPECT_EQ(requests("plugins.disable")[0]["params"], (json{{"id", "git"}}));
  waitForRequests("plugins.list", 2);
  press({"Escape"});
  expectGone("Enable, disable, or reload installed plugins");
  expectScreen("Plugins · 2 installed");  // the reload's status follows the action's

  send("/plugin");
  waitForRequests("plugins.list", 3);
  press({"j", "e"});
  waitForRequests("plugins.enable", 1);
  EXPECT_EQ(requests("plugins.enable")[0]["params"], (json{{"id", "web"}}));
  press({"q"});
  expectScreen("Plugin action failed: plugin is locked");
  EXPECT_EQ(requests("plugins.list").size(), 3u);  // a failed action reloads nothing
}

// The panel covers the status line, so what its keys start and what the
// answers bring show on its subtitle row: a slow refresh while it runs and
// once it is done, a reload and the list after it, and a refused action,
// red after "✗" as on the status line, which keeps it.
TEST_F(ExtensionsE2E, PluginActionsAnswerInsideThePanel) {
  start({{"methods",
          {{"plugins.list", {{"result", plugins()}, {"delay_ms", 1000}}},
           {"plugins.reload", {{"result", {{"status", "reloaded"}, {"id", "git"}}}}},
           {"plugins.enable", {{"error", {{"code", "locked"}, {"message", "plugin is locked"}}}}}}}});
  send("/plugins");
  expectScreen("2 plugin(s) · 1 enabled");
  expectSubtitle("Plugins", "Enable, disable, or reload installed plugins");
  press({"r"});
  expectSubtitle("Plugins", "Refreshing plugins...");
  expectSubtitle("Plugins", "Plugins · 2 installed");
  press({"R"});
  expectSubtitle("Plugins", "Plugin reloaded · git");
  expectSubtitle("Plugins", "Plugins · 2 installed");  // the reload the action asked for
  EXPECT_EQ(requests("plugins.reload").size(), 1u);
  press({"j"});
  expectSubtitle("Plugins", "Enable, disable, or reload installed plugins");
  press({"e"});
  const std::string refused = expectSubtitle("Plugins", "✗ Plugin action failed: plugin is locked");
  expectStatusLineAsInPanel(refused, "✗ Plugin action failed: plugin is locked");
}

TEST_F(ExtensionsE2E, SkillsActivateForTheMainChain) {
  start({{"methods",
          {{"skills.list",
            {{"result", json::array({{{"name", "review"}, {"source", "user"}, {"is_active", false},
                                      {"when_to_use", "before merging"}}})}}},
           {"skills.activate", {{"result", {{"status", "activated"}, {"name", "review"}}}}}}}});
  send("/skills");
  expectScreen("Activate or deactivate skills for main chain");
  expectScreen("1 skill(s) · 0 active");
  expectScreen("review  inactive");
  expectScreen("before merging");
  press({"a"});
  waitForRequests("skills.activate", 1);
  EXPECT_EQ(requests("skills.activate")[0]["params"], (json{{"name", "review"}}));
  waitForRequests("skills.list", 2);
  for (const json& listed : requests("skills.list")) EXPECT_EQ(listed["params"], json::object());
  press({"Escape"});
  expectScreen("Skills · 1 available");
}

TEST_F(ExtensionsE2E, AppsOpenCloseAndInstall) {
  const json apps = json::array(
      {{{"id", "notes"}, {"name", "Notes"}, {"runtime", "python"}, {"is_enabled", true},
        {"open_instances", {{{"application_id", "notes"}, {"instance", 1}, {"instance_id", "notes-1"}}}}},
       {{"id", "calc"}, {"is_enabled", false}}});
  start({{"methods",
          {{"applications.list", {{"result", apps}}},
           {"applications.open", {{"result", {{"application_id", "calc"}, {"instance", 1}, {"instance_id", "calc-1"}}}}},
           {"applications.close", {{"result", {{"application_id", "notes"}, {"instance_id", "notes-1"}}}}},
           {"applications.install", {{"result", {{"id", "todo"}, {"name", "Todo"}}}}}}}});
  send("/apps");
  expectScreen("2 app(s) · 1 open instance(s)");
  expectScreen("Notes  1 open");
  expectScreen("instances: notes-1");
  expectScreen("calc · disabled");
  press({"c"});
  waitForRequests("applications.close", 1);
  EXPECT_EQ(requests("applications.close")[0]["params"], (json{{"instance", "notes-1"}}));
  waitForRequests("applications.list", 2);
  press({"G", "Enter"});  // calc has no instance: Enter opens it
  waitForRequests("applications.open", 1);
  EXPECT_EQ(requests("applications.open")[0]["params"], (json{{"id", "calc"}}));
  waitForRequests("applications.list", 3);
  press({"Escape"});
  expectGone("Open or close installed applications");
  expectScreen("Apps · 2 installed");

  send("/apps install ./tools/todo app");
  waitForRequests("applications.install", 1);
  EXPECT_EQ(requests("applications.install")[0]["params"], (json{{"path", "./tools/todo app"}}));
  waitForRequests("applications.list", 4);
  press({"Escape"});
  expectGone("Open or close installed applications");
  expectScreen("Apps · 2 installed");

  send("/apps install");
  expectScreen("Usage · /apps install <path>");
  EXPECT_EQ(requests("applications.install").size(), 1u);
}

}  // namespace
}  // namespace ozmira::e2e
