#include "tui/mouse.h"

#include <gtest/gtest.h>

#include "tui/config/context_test_support.h"
#include "tui/config/extension_test_support.h"
#include "tui/mouse_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_mouse::mouseAt;
using testing_model::Labels;
using testing_model::labels;

class ConfigPanelsMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.width = 80;
    m.height = 24;
  }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

// On 80 x 24 the project context's 66 x 18 rectangle starts on row 3, but
// its body is one line taller than its area: the frame is drawn from row 2,
// so the three file rows are screen rows 13 to 15.
TEST_F(ConfigPanelsMouseTest, ContextClicksLandOnTheFileDrawnUnderThePointer) {
  m.mode = modeWorkspaceContext;
  m.workspaceContext = testing_context::contextWithFiles(3);
  struct Case {
    int x, y;
    int64_t want;
  };
  const Case cases[] = {
      {20, 13, 0}, {20, 15, 2}, {20, 16, 2},  // the blank line under the list
      {20, 12, 2},                            // the heading
      {3, 14, 2},                             // left of the frame
      {20, 14, 1},
  };
  m.contextIndex = 2;
  for (const Case& c : cases) {
    EXPECT_EQ(labels(handleMouse(m, mouseAt(c.x, c.y))), Labels{}) << c.y;
    EXPECT_EQ(m.contextIndex, c.want) << c.x << "," << c.y;
    EXPECT_EQ(m.mode, modeWorkspaceContext);
  }
  handleMouse(m, mouseAt(70, 1, term::MouseButton::WheelDown));  // wherever the pointer is
  EXPECT_EQ(m.contextIndex, 2);
  handleMouse(m, mouseAt(70, 1, term::MouseButton::WheelUp));
  EXPECT_EQ(m.contextIndex, 0);
}

// The plugins panel's 66 x 18 rectangle at (7, 3): entries from screen row 10.
TEST_F(ConfigPanelsMouseTest, ManagerPanelsClickAndWheel) {
  m.mode = modePlugins;
  m.plugins = testing_extensions::plugins(3);
  EXPECT_EQ(labels(handleMouse(m, mouseAt(20, 12))), Labels{});
  EXPECT_EQ(m.pluginsIndex, 1);
  EXPECT_EQ(labels(handleMouse(m, mouseAt(20, 13))), Labels{"pluginAction"});
  EXPECT_EQ(m.status, "Enable plugin p1...");
  EXPECT_EQ(labels(handleMouse(m, mouseAt(20, 9))), Labels{});  // the blank line under the header
  EXPECT_EQ(m.pluginsIndex, 1);

  m.mode = modeApps;
  m.applications = {testing_extensions::application("a"), testing_extensions::application("b")};
  m.busy = false;
  EXPECT_EQ(labels(handleMouse(m, mouseAt(20, 10))), Labels{"openApplication"});
  handleMouse(m, mouseAt(0, 0, term::MouseButton::WheelDown));
  EXPECT_EQ(m.appsIndex, 1);

  m.mode = modeSkills;
  m.skills = std::vector<protocol::Skill>(2, testing_extensions::skill("s", false));
  handleMouse(m, mouseAt(20, 12));
  EXPECT_EQ(m.skillsIndex, 1);
  handleMouse(m, mouseAt(0, 0, term::MouseButton::WheelUp));
  EXPECT_EQ(m.skillsIndex, 0);
}

}  // namespace
}  // namespace ozmira::tui
