#include "tui/mouse.h"

#include <gtest/gtest.h>

#include "tui/config/settings_rows.h"
#include "tui/config/settings_test_support.h"
#include "tui/mouse_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_mouse::mouseAt;
class SettingsMouseRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.settingsModules = testing_settings::settingsSchema();
    openSettings(m, "");
  }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

// On 80 x 24 the settings panel's 66 x 18 rectangle starts on row 3, but
// its 13 content lines make the frame 21 rows tall, drawn from row 1: its
// list lines are screen rows 9 to 13, its field column from column 33.
TEST_F(SettingsMouseRoutingTest, ClicksLandOnTheRowDrawnUnderThePointer) {
  m.width = 80;
  m.height = 24;
  struct Case {
    int x, y;
    int64_t row;
  };
  const Case cases[] = {
      {40, 10, 1},  // the second field row as drawn
      {40, 13, 4},
      {40, 14, 4},  // the line under the lists
      {40, 8, 4},   // the header
      {3, 10, 4},   // left of the frame
      {40, 0, 4},   // above it
  };
  for (const Case& c : cases) {
    handleMouse(m, mouseAt(c.x, c.y));
    EXPECT_EQ(m.settingsFieldIndex, c.row) << c.x << "," << c.y;
    EXPECT_FALSE(m.settingsEditing) << c.x << "," << c.y;
  }
  handleMouse(m, mouseAt(40, 6));  // the search line
  EXPECT_TRUE(m.settingsSearching);
}

TEST_F(SettingsMouseRoutingTest, WheelStepsOfThreeAndOnlyPressesClick) {
  m.width = 120;
  m.height = 40;  // a 102 x 30 panel at (9, 5): content from (12, 10)
  handleMouse(m, mouseAt(60, 20, term::MouseButton::WheelDown));
  EXPECT_EQ(m.settingsFieldIndex, 3);
  handleMouse(m, mouseAt(14, 20, term::MouseButton::WheelDown));  // over the module column
  EXPECT_EQ(m.settingsModuleIndex, 3);
  EXPECT_EQ(m.settingsFieldIndex, 0);
  handleMouse(m, mouseAt(14, 20, term::MouseButton::WheelUp));
  EXPECT_EQ(m.settingsModuleIndex, 0);
  handleMouse(m, mouseAt(60, 2, term::MouseButton::WheelDown));  // outside the panel
  EXPECT_EQ(m.settingsFieldIndex, 0);
  handleMouse(m, mouseAt(60, 14, term::MouseButton::Left, term::MouseAction::Release));
  handleMouse(m, mouseAt(60, 14, term::MouseButton::Left, term::MouseAction::Motion));
  handleMouse(m, mouseAt(60, 14, term::MouseButton::Right));
  EXPECT_EQ(m.settingsFieldIndex, 0);
  handleMouse(m, mouseAt(60, 14));  // content line 4: the second row
  EXPECT_EQ(m.settingsFieldIndex, 1);
  m.mode = modeMain;
  handleMouse(m, mouseAt(60, 13));
  EXPECT_EQ(m.settingsFieldIndex, 1);
}

}  // namespace
}  // namespace ozmira::tui
