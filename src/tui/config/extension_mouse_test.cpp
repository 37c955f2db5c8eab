/*
 * Clicks and wheel steps are sent straight to the handlers with a fixed rectangle, and the tests
 * compare the labels of the returned commands and the selection left in the model. A toggle marks
 * the model busy, so a test clears that flag before it expects a further one.
 */
#include "tui/config/extension_mouse.h"

#include <gtest/gtest.h>

#include "tui/config/extension_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;

class ExtensionMouseTest : public ::testing::Test {
 protected:
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
  const modalRect rect{10, 7, 100, 26};  // a window of 7 entries
};

TEST_F(ExtensionMouseTest, ClicksFollowTheDrawnRows) {
  m.plugins = testing_extensions::plugins(4);
  m.plugins[1].Description = "described";
  m.pluginsIndex = 1;
  // Rows: 0 header, 1 blank, 2-3 p0, 4-6 p1 with its description, 7-8 p2, 9-10 p3.
  struct Case {
    int row;
    int64_t want;
    Labels commands;
  };
  const Case cases[] = {
      {0, 1, {}},  {1, 1, {}},  {3, 0, {}},  {4, 1, {"pluginAction"}}, {6, 1, {"pluginAction"}},
      {7, 2, {}},  {10, 3, {}}, {11, 1, {}}, {20, 1, {}},
  };
  for (const Case& c : cases) {
    // Every case starts from p1 selected and idle, or an earlier selection or toggle would decide
    // the result.
    m.pluginsIndex = 1;
    m.busy = false;
    EXPECT_EQ(labels(handlePluginsMouse(m, rect, c.row)), c.commands) << c.row;
    EXPECT_EQ(m.pluginsIndex, c.want) << c.row;
  }
  // Only the two clicks on p1 write a status, so it outlasts the later cases, which select or do
  // nothing.
  EXPECT_EQ(m.status, "Enable plugin p1...");  // p1 is disabled: the toggle enables it
}

TEST_F(ExtensionMouseTest, TheInstancesLineBelongsToTheSelectedApplication) {
  m.applications = {testing_extensions::application("a", {testing_extensions::instance("a", 1, "a-1")}), testing_extensions::application("b")};
  m.applications[0].Description = "described";
  m.appsIndex = 0;
  // Entry a covers rows 2 to 5 while selected: its two usual lines, the description and the
  // instances. So b begins at row 6.
  EXPECT_EQ(labels(handleAppsMouse(m, rect, 5)), Labels{"closeApplication"});  // the instances line
  m.busy = false;
  EXPECT_EQ(labels(handleAppsMouse(m, rect, 6)), Labels{});  // b's first line
  EXPECT_EQ(m.appsIndex, 1);
  EXPECT_EQ(labels(handleAppsMouse(m, rect, 2)), Labels{});
  EXPECT_EQ(m.appsIndex, 0);
  EXPECT_EQ(labels(handleAppsMouse(m, rect, 5)), Labels{"closeApplication"});
}

TEST_F(ExtensionMouseTest, AWindowBelowTheTopAndEmptyLists) {
  m.skills = std::vector<protocol::Skill>(20, testing_extensions::skill("s", false));
  // Row 2 is the first drawn entry. With the window starting at 7 it must select 7, not 0.
  m.skillsIndex = 10;  // window 7..13
  EXPECT_EQ(labels(handleSkillsMouse(m, rect, 2)), Labels{});
  EXPECT_EQ(m.skillsIndex, 7);
  m.skills.clear();
  m.skillsIndex = 0;
  EXPECT_EQ(labels(handleSkillsMouse(m, rect, 2)), Labels{});
  EXPECT_EQ(m.skillsIndex, 0);
}

TEST_F(ExtensionMouseTest, TheWheelMovesClamped) {
  m.plugins = testing_extensions::plugins(5);
  m.pluginsIndex = 1;
  handlePluginsWheel(m, -3);
  EXPECT_EQ(m.pluginsIndex, 0);
  // From 0 the first step reaches 3; the second would reach 6 and is held at 4, the last of five.
  handlePluginsWheel(m, +3);
  handlePluginsWheel(m, +3);
  EXPECT_EQ(m.pluginsIndex, 4);
  m.applications.clear();
  handleAppsWheel(m, +3);
  EXPECT_EQ(m.appsIndex, 0);
  m.skills = std::vector<protocol::Skill>(2, testing_extensions::skill("s", false));
  handleSkillsWheel(m, +3);
  EXPECT_EQ(m.skillsIndex, 1);
}

}  // namespace
}  // namespace ozmira::tui
