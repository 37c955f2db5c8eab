/*
 * Opens the three panels and sends them keys, then compares the labels of the returned commands
 * with the expected ones, along with the mode, selection, status, busy and loading fields left in
 * the model. The handlers share one signature, so the same helper or table drives each of them.
 * Starting an action leaves the model busy, which is why the tables clear that flag before every
 * case.
 */
#include "tui/config/extension_panels.h"

#include <gtest/gtest.h>

#include <string>

#include "term/key.h"
#include "tui/config/extension_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;

class ExtensionPanelsTest : public ::testing::Test {
 protected:
  // Builds the key message from its name and runs the handler on the fixture's model. Changes stay
  // in the model between presses, so a test resets what it does not want carried over.
  Labels press(term::Cmd (*handler)(Model&, const term::KeyMsg&), std::string_view key) {
    return labels(handler(m, term::makeKey(key)));
  }

  // Declared before the model, which is built from its transport and must be destroyed first.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(ExtensionPanelsTest, OpenersLoadAndMarkLoadingOnlyWhileNothingIsHeld) {
  m.status = "kept";
  // Index 4 points outside the empty lists, so an opener that left it alone would be noticed.
  m.pluginsIndex = m.skillsIndex = m.appsIndex = 4;
  EXPECT_EQ(labels(openPlugins(m)), Labels{"loadPlugins"});
  EXPECT_EQ(m.mode, modePlugins);
  EXPECT_TRUE(m.pluginsLoading);
  EXPECT_EQ(m.pluginsIndex, 0);
  EXPECT_EQ(labels(openSkills(m)), Labels{"loadSkills"});
  EXPECT_EQ(m.mode, modeSkills);
  EXPECT_TRUE(m.skillsLoading);
  EXPECT_EQ(m.skillsIndex, 0);
  openApps(m);
  EXPECT_EQ(m.mode, modeApps);
  EXPECT_TRUE(m.appsLoading);
  EXPECT_EQ(m.appsIndex, 0);
  EXPECT_EQ(m.status, "kept");

  // A panel reopened on a held list shows it at once.
  m.plugins = testing_extensions::plugins(3);
  m.skills = {testing_extensions::skill("s", false)};
  m.applications = {testing_extensions::application("a")};
  m.pluginsLoading = m.skillsLoading = m.appsLoading = false;
  // Row 2 exists in the held list of 3. Clamping alone would keep it, so the 0 expected at the end
  // shows that opening resets the selection.
  m.pluginsIndex = 2;
  // The returned commands are dropped here; only the changes to the model matter in this part.
  openPlugins(m);
  openSkills(m);
  openApps(m);
  EXPECT_FALSE(m.pluginsLoading);
  EXPECT_FALSE(m.skillsLoading);
  EXPECT_FALSE(m.appsLoading);
  EXPECT_EQ(m.pluginsIndex, 0);
}

// A new model has no chain, which gives an empty key. Spaces and tabs go from both ends.
TEST_F(ExtensionPanelsTest, TheRoutingKeyIsTheChainInViewTrimmed) {
  EXPECT_EQ(skillRoutingKey(m), "");
  m.chainID = "  c-42 \t";
  EXPECT_EQ(skillRoutingKey(m), "c-42");
}

TEST_F(ExtensionPanelsTest, MovingWrapsStepwiseAndJumps) {
  struct Case {
    const char* key;
    int64_t from;
    int64_t want;
  };
  const Case cases[] = {
      {"k", 0, 4},    {"up", 2, 1},  {"j", 4, 0},   {"down", 1, 2},
      {"g", 3, 0},    {"home", 3, 0}, {"G", 1, 4},   {"end", 1, 4},
  };
  // The three lists have the same length, so one table of starts and results holds for all of
  // them.
  m.plugins = testing_extensions::plugins(5);
  m.skills = std::vector<protocol::Skill>(5, testing_extensions::skill("s", false));
  m.applications = std::vector<protocol::Application>(5, testing_extensions::application("a"));
  for (const Case& c : cases) {
    m.pluginsIndex = m.skillsIndex = m.appsIndex = c.from;
    // No label may come back: moving the selection sends nothing.
    EXPECT_EQ(press(handlePluginsKey, c.key), Labels{}) << c.key;
    EXPECT_EQ(press(handleSkillsKey, c.key), Labels{}) << c.key;
    EXPECT_EQ(press(handleAppsKey, c.key), Labels{}) << c.key;
    EXPECT_EQ(m.pluginsIndex, c.want) << c.key << " from " << c.from;
    EXPECT_EQ(m.skillsIndex, c.want) << c.key << " from " << c.from;
    EXPECT_EQ(m.appsIndex, c.want) << c.key << " from " << c.from;
  }
  // The last case left the index at 4, now outside the emptied list. The first key must bring it
  // back to 0, and the others must keep it there.
  m.plugins.clear();
  for (const char* key : {"k", "j", "G"}) {
    press(handlePluginsKey, key);
    EXPECT_EQ(m.pluginsIndex, 0) << key;
  }
}

// The direct keys ignore the row's state: e on an enabled plugin still sends an enable. The last
// three keys act in the skills or applications panel and must do nothing here.
TEST_F(ExtensionPanelsTest, PluginActions) {
  struct Case {
    const char* key;
    bool enabled;
    const char* status;  // empty: nothing starts
  };
  const Case cases[] = {
      {"enter", true, "Disable plugin p0..."}, {" ", false, "Enable plugin p0..."},
      {"e", true, "Enable plugin p0..."},      {"d", false, "Disable plugin p0..."},
      {"R", true, "Reload plugin p0..."},      {"a", true, ""},
      {"o", true, ""},                         {"x", true, ""},
  };
  for (const Case& c : cases) {
    m.plugins = {testing_extensions::plugin("p0", c.enabled)};
    m.busy = false;
    m.status.clear();
    // An empty expected status also means that no command is sent and busy stays clear, so one
    // field decides all three checks.
    const Labels want = *c.status ? Labels{"pluginAction"} : Labels{};
    EXPECT_EQ(press(handlePluginsKey, c.key), want) << c.key;
    EXPECT_EQ(m.status, c.status) << c.key;
    EXPECT_EQ(m.busy, *c.status != '\0') << c.key;
  }
}

// The keys e and R act in the plugins panel but not here; enter and space choose the direction
// from the row, a and d do not.
TEST_F(ExtensionPanelsTest, SkillActions) {
  struct Case {
    const char* key;
    bool active;
    const char* status;
  };
  const Case cases[] = {
      {"enter", true, "Deactivate skill review..."}, {" ", false, "Activate skill review..."},
      {"a", true, "Activate skill review..."},       {"d", false, "Deactivate skill review..."},
      {"e", true, ""},                               {"R", true, ""},
  };
  for (const Case& c : cases) {
    m.skills = {testing_extensions::skill("review", c.active)};
    m.busy = false;
    m.status.clear();
    const Labels want = *c.status ? Labels{"skillAction"} : Labels{};
    EXPECT_EQ(press(handleSkillsKey, c.key), want) << c.key;
    EXPECT_EQ(m.status, c.status) << c.key;
  }
}

TEST_F(ExtensionPanelsTest, ApplicationActions) {
  const protocol::Application closed = testing_extensions::application("notes");
  // The first instance has a blank ID and the second a usable one. Closing must still take the
  // first, so the status shows nothing before its dots.
  const protocol::Application open =
      testing_extensions::application("notes", {testing_extensions::instance("notes", 2, ""), testing_extensions::instance("notes", 3, "n-3")});
  struct Case {
    const char* key;
    // Points at one of the two local records above; each case copies it into the model, so neither
    // is changed.
    const protocol::Application* app;
    const char* command;
    const char* status;
  };
  const Case cases[] = {
      {"enter", &closed, "openApplication", "Opening application notes..."},
      {" ", &open, "closeApplication", "Closing application instance ..."},  // the first one's blank id
      {"o", &open, "openApplication", "Opening application notes..."},
      {"c", &open, "closeApplication", "Closing application instance ..."},
      {"x", &closed, "", "No open instances for notes"},
      {"c", &closed, "", "No open instances for notes"},
  };
  for (const Case& c : cases) {
    m.applications = {*c.app};
    m.busy = false;
    m.status.clear();
    const Labels want = *c.command ? Labels{c.command} : Labels{};
    EXPECT_EQ(press(handleAppsKey, c.key), want) << c.key;
    // Without an instance the close keys write a status but send no command and leave busy clear,
    // so command and status are listed separately.
    EXPECT_EQ(m.status, c.status) << c.key;
    EXPECT_EQ(m.busy, *c.command != '\0') << c.key;
  }
}

// Two separate refusals: first each panel has a selected row but the model is busy, then the model
// is idle but the index 3 lies past the single row.
TEST_F(ExtensionPanelsTest, ActionsWaitForBusyAndNeedASelection) {
  m.plugins = {testing_extensions::plugin("p0", true)};
  m.skills = {testing_extensions::skill("s", true)};
  m.applications = {testing_extensions::application("a", {testing_extensions::instance("a", 1, "a-1")})};
  m.busy = true;
  m.status = "kept";
  for (const char* key : {"enter", "e", "d", "R"}) EXPECT_EQ(press(handlePluginsKey, key), Labels{}) << key;
  for (const char* key : {"enter", "a", "d"}) EXPECT_EQ(press(handleSkillsKey, key), Labels{}) << key;
  for (const char* key : {"enter", "o", "c"}) EXPECT_EQ(press(handleAppsKey, key), Labels{}) << key;
  // The old status proves that the refusal comes before the status line is written.
  EXPECT_EQ(m.status, "kept");

  m.busy = false;
  m.pluginsIndex = m.skillsIndex = m.appsIndex = 3;  // outside the lists
  EXPECT_EQ(press(handlePluginsKey, "enter"), Labels{});
  EXPECT_EQ(press(handleSkillsKey, "a"), Labels{});
  EXPECT_EQ(press(handleAppsKey, "c"), Labels{});
  EXPECT_FALSE(m.busy);
  EXPECT_EQ(m.status, "kept");
}

TEST_F(ExtensionPanelsTest, RefreshRunsEvenWhileBusyAndQOrEscClose) {
  struct Case {
    // The type is qualified because the member has the same name and would otherwise hide it
    // inside the struct.
    tui::mode mode;
    term::Cmd (*handler)(Model&, const term::KeyMsg&);
    const char* command;
    const char* status;
    // A pointer to member lets one loop reach each panel's own loading flag.
    bool Model::*loading;
  };
  const Case cases[] = {
      {modePlugins, handlePluginsKey, "loadPlugins", "Refreshing plugins...", &Model::pluginsLoading},
      {modeSkills, handleSkillsKey, "loadSkills", "Refreshing skills...", &Model::skillsLoading},
      {modeApps, handleAppsKey, "loadApplications", "Refreshing applications...", &Model::appsLoading},
  };
  for (const Case& c : cases) {
    m.busy = true;
    // The flag is already set, as if a load were pending: pressing r again must still send a new
    // one.
    m.*c.loading = true;
    EXPECT_EQ(press(c.handler, "r"), Labels{c.command});
    EXPECT_EQ(m.status, c.status);
    EXPECT_TRUE(m.*c.loading);
    for (const char* key : {"q", "esc"}) {
      // Set again for each key, because the previous one has already gone back to the main mode.
      m.mode = c.mode;
      EXPECT_EQ(press(c.handler, key), Labels{}) << key;
      EXPECT_EQ(m.mode, modeMain) << key;
    }
    // Closing is case-sensitive: a capital Q leaves the panel open.
    m.mode = c.mode;
    press(c.handler, "Q");
    EXPECT_EQ(m.mode, c.mode);
  }
}

}  // namespace
}  // namespace ozmira::tui
