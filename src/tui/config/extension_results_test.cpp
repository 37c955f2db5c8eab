/*
 * Feeds hand-made result messages to the handlers and checks what they leave in the model: lists,
 * selection, loading marks, status, remembered failures and the busy claim. Nothing is sent, since
 * the commands that the action handlers return are only inspected by label and never run. Each
 * test sets the marks and claims opposite to what it expects, so that a handler which does nothing
 * would fail.
 */
#include "tui/config/extension_results.h"

#include <gtest/gtest.h>

#include "tui/config/extension_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;

class ExtensionResultsTest : public ::testing::Test {
 protected:
  // All marks start set, so a later false shows that the handler cleared its mark.
  void SetUp() override {
    m.pluginsLoading = m.skillsLoading = m.appsLoading = true;
  }

  testing_model::PeerSocket peer;
  // Must stay below peer: members are initialised in order of declaration, and this one uses the
  // peer's transport.
  Model m = testing_model::newModel(peer.transport());
};

// A list is no action's result: the guard stays with the send that set it.
TEST_F(ExtensionResultsTest, ListsReplaceTheHeldOnesAndLeaveBusyAlone) {
  claimBusy(m, busyAction::send);
  // Far past the end of the three plugins about to arrive; the last valid index is 2.
  m.pluginsIndex = 7;
  handlePluginsResult(m, {testing_extensions::plugins(3), std::nullopt, m.transport});
  EXPECT_EQ(m.plugins.size(), 3u);
  EXPECT_EQ(m.pluginsIndex, 2);
  EXPECT_FALSE(m.pluginsLoading);
  EXPECT_TRUE(m.busy);  // the action that set it still runs
  EXPECT_EQ(m.status, "Plugins · 3 installed");

  handleSkillsResult(m, {{testing_extensions::skill("a", true), testing_extensions::skill("b", false)}, std::nullopt, m.transport});
  EXPECT_EQ(m.skills.size(), 2u);
  EXPECT_FALSE(m.skillsLoading);
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "Skills · 2 available");

  // An empty list has no valid index at all, and the selection then rests at 0.
  m.appsIndex = 1;
  handleApplicationsResult(m, {{}, std::nullopt, m.transport});
  EXPECT_TRUE(m.applications.empty());
  EXPECT_EQ(m.appsIndex, 0);
  EXPECT_FALSE(m.appsLoading);
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "Apps · 0 installed");
}

// A failed load is remembered for the panel until a load succeeds.
TEST_F(ExtensionResultsTest, AFailedLoadIsKeptUntilALoadSucceeds) {
  const base::Error broken("broken pipe");
  // Each handler gets the same error, so the remembered texts differ only in the prefix that the
  // handler adds.
  handlePluginsResult(m, {{}, broken, m.transport});
  handleSkillsResult(m, {{}, broken, m.transport});
  handleApplicationsResult(m, {{}, broken, m.transport});
  EXPECT_EQ(m.pluginsLoadFailure, "Plugins load failed: broken pipe");
  EXPECT_EQ(m.skillsLoadFailure, "Skills load failed: broken pipe");
  EXPECT_EQ(m.appsLoadFailure, "Applications load failed: broken pipe");
  // An empty list without an error counts as a successful load, and that is enough to forget the
  // failure.
  handlePluginsResult(m, {{}, std::nullopt, m.transport});
  handleSkillsResult(m, {{}, std::nullopt, m.transport});
  handleApplicationsResult(m, {{}, std::nullopt, m.transport});
  EXPECT_EQ(m.pluginsLoadFailure, "");
  EXPECT_EQ(m.skillsLoadFailure, "");
  EXPECT_EQ(m.appsLoadFailure, "");
}

TEST_F(ExtensionResultsTest, AFailedLoadKeepsTheListAndSelection) {
  claimBusy(m, busyAction::send);
  m.plugins = testing_extensions::plugins(4);
  // The last of four entries: had the empty payload of the failed message been applied, the index
  // would have dropped to 0.
  m.pluginsIndex = 3;
  handlePluginsResult(m, {{}, base::Error("transport unavailable"), m.transport});
  EXPECT_EQ(m.status, "Plugins load failed: transport unavailable");
  EXPECT_EQ(m.plugins.size(), 4u);
  EXPECT_EQ(m.pluginsIndex, 3);
  EXPECT_FALSE(m.pluginsLoading);
  EXPECT_TRUE(m.busy);

  // One held entry is enough here, since the failed message's own list is empty and would bring
  // the size to 0.
  m.skills = {testing_extensions::skill("a", true)};
  handleSkillsResult(m, {{}, base::Error("context deadline exceeded"), m.transport});
  EXPECT_EQ(m.status, "Skills load failed: context deadline exceeded");
  EXPECT_EQ(m.skills.size(), 1u);

  m.applications = {testing_extensions::application("a")};
  handleApplicationsResult(m, {{}, base::Error("no"), m.transport});
  EXPECT_EQ(m.status, "Applications load failed: no");
  EXPECT_EQ(m.applications.size(), 1u);
  EXPECT_FALSE(m.appsLoading);
}

TEST_F(ExtensionResultsTest, ASuccessfulActionReloadsItsList) {
  // Turns off the marks from SetUp, so that a later true can only come from the action handler.
  m.pluginsLoading = m.skillsLoading = m.appsLoading = false;
  claimBusy(m, busyAction::pluginAction);
  // Filled by position: the status first, then the id.
  protocol::PluginActionResult plugin{"disabled", "p1"};
  // The label identifies the returned command; exactly one is expected, the reload of the list
  // that the action changed.
  EXPECT_EQ(labels(handlePluginActionResult(m, {plugin, std::nullopt, m.transport})), Labels{"loadPlugins"});
  EXPECT_EQ(m.status, "Plugin disabled · p1");
  EXPECT_TRUE(m.pluginsLoading);
  EXPECT_FALSE(m.busy);

  claimBusy(m, busyAction::skillAction);
  protocol::SkillActionResult skill;
  skill.Status = "activated";
  skill.Name = "review";
  EXPECT_EQ(labels(handleSkillActionResult(m, {skill, std::nullopt, m.transport})), Labels{"loadSkills"});
  EXPECT_EQ(m.status, "Skill activated · review");
  EXPECT_TRUE(m.skillsLoading);
  EXPECT_FALSE(m.busy);

  claimBusy(m, busyAction::applicationAction);
  // The application message brings its status ready made, and the handler shows it unchanged, with
  // no prefix of its own.
  EXPECT_EQ(labels(handleApplicationActionResult(m, {"Opened notes-1", std::nullopt, m.transport})),
            Labels{"loadApplications"});
  EXPECT_EQ(m.status, "Opened notes-1");
  EXPECT_TRUE(m.appsLoading);
  EXPECT_FALSE(m.busy);
}

TEST_F(ExtensionResultsTest, AFailedActionReloadsNothing) {
  // With the marks off beforehand, a reload started by mistake would show up as a mark turned on.
  m.pluginsLoading = m.skillsLoading = false;
  claimBusy(m, busyAction::pluginAction);
  // A failed action returns an empty command, which yields no labels.
  EXPECT_EQ(labels(handlePluginActionResult(m, {{}, base::Error("plugin not found"), m.transport})), Labels{});
  EXPECT_EQ(m.status, "Plugin action failed: plugin not found");
  EXPECT_FALSE(m.pluginsLoading);
  EXPECT_FALSE(m.busy);

  claimBusy(m, busyAction::skillAction);
  EXPECT_EQ(labels(handleSkillActionResult(m, {{}, base::Error("no such skill"), m.transport})), Labels{});
  EXPECT_EQ(m.status, "Skill action failed: no such skill");
  EXPECT_FALSE(m.skillsLoading);

  // A failed install on an empty list: the panel shows its empty text again.
  claimBusy(m, busyAction::applicationAction);
  // Unlike the two cases above, the mark starts set here, because the application handler has to
  // clear it on failure and the other two leave theirs as it is.
  m.appsLoading = true;
  EXPECT_EQ(labels(handleApplicationActionResult(m, {"", base::Error("not an app"), m.transport})), Labels{});
  EXPECT_EQ(m.status, "Application action failed: not an app");
  EXPECT_FALSE(m.appsLoading);
  EXPECT_FALSE(m.busy);
}

}  // namespace
}  // namespace ozmira::tui
