/*
 * Takes two plugins through a fixed series of actions in one test and checks the replies and the
 * listed state. The steps share one Plugins object, so their order matters.
 */
#include "runtime/plugins.h"

#include <gtest/gtest.h>

namespace ozmira::testruntime {
namespace {

TEST(Plugins, ActionsChangeThePluginForTheRun) {
  // One plugin starts enabled and the other disabled, so the first two actions swap both.
  auto made = Plugins::fromJson({{{"id", "git"}, {"name", "Git"}, {"is_enabled", true}, {"status", "running"}},
                                 {{"id", "web"}, {"name", "Web"}, {"is_enabled", false}, {"status", "stopped"}}});
  ASSERT_TRUE(made) << made.error();
  Plugins& plugins = **made;
  // Dereferences the optional reply, so it suits only methods the family knows; "plugins.remove"
  // below calls answer directly.
  auto act = [&](const std::string& method, const std::string& id) { return *plugins.answer(method, {{"id", id}}); };

  EXPECT_EQ(act("plugins.disable", "git").result, json({{"status", "stopped"}, {"id", "git"}}));
  EXPECT_EQ(act("plugins.enable", "web").result, json({{"status", "running"}, {"id", "web"}}));
  const json listed = *plugins.answer("plugins.list", json::object())->result;
  // The list keeps the order of the spec: 0 is git, 1 is web.
  EXPECT_EQ(listed[0]["is_enabled"], false);
  EXPECT_EQ(listed[0]["status"], "stopped");
  EXPECT_EQ(listed[1]["is_enabled"], true);
  EXPECT_EQ(act("plugins.reload", "web").result, json({{"status", "running"}, {"id", "web"}}));

  // Refused because the first step disabled git.
  EXPECT_EQ((*act("plugins.reload", "git").error)["message"], "plugin git is disabled; enable it before reloading");
  EXPECT_EQ((*act("plugins.enable", "none").error)["message"], "plugin \"none\" not found");
  EXPECT_FALSE(plugins.answer("plugins.remove", {{"id", "git"}}));
  EXPECT_FALSE(Plugins::fromJson({{{"name", "no id"}}}));
}

}  // namespace
}  // namespace ozmira::testruntime
