#include "tui/mouse.h"

#include <gtest/gtest.h>

#include "tui/catalog/catalog_test_support.h"
#include "tui/catalog/model_routes_geometry.h"
#include "tui/mouse_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_mouse::mouseAt;
using testing_model::Labels;
using testing_model::labels;
using testing_catalog::model;
using testing_catalog::provider;

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.width = 120;
    m.height = 40;
    m.models = {model(1, 5, "a"), model(2, 5, "b")};
    m.providers = {provider(5, "Acme")};
  }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(MouseTest, TheHeadersModelAreaOpensTheModelRoutes) {
  struct Case {
    int x, y;
    term::MouseButton button;
    term::MouseAction action;
    bool opens;
  };
  const Case cases[] = {
      {56, 0, term::MouseButton::Left, term::MouseAction::Press, true},  // the 64 rightmost columns
      {119, 0, term::MouseButton::Left, term::MouseAction::Press, true},
      {55, 0, term::MouseButton::Left, term::MouseAction::Press, false},
      {100, 1, term::MouseButton::Left, term::MouseAction::Press, false},
      {100, 0, term::MouseButton::Left, term::MouseAction::Release, false},
      {100, 0, term::MouseButton::Right, term::MouseAction::Press, false},
  };
  for (const Case& c : cases) {
    m.mode = modeMain;
    const Labels want = c.opens ? Labels{"loadCatalog"} : Labels{};
    EXPECT_EQ(labels(handleMouse(m, mouseAt(c.x, c.y, c.button, c.action))), want) << c.x << "," << c.y;
    EXPECT_EQ(m.mode, c.opens ? modeModel : modeMain) << c.x << "," << c.y;
  }
}

TEST_F(MouseTest, TheModelPanelGetsPressesAndNotchesInsideItsRectangle) {
  m.mode = modeModel;
  const modalRect rect = modelModalGeometryFor(120, 40);
  const int modelsColumn = rect.left + 3 + modelPickerColumnWidths(rect.width).purposes +
                           modelPickerColumnWidths(rect.width).providers + 6;
  // Outside the rectangle nothing happens, and the panel stays open.
  EXPECT_EQ(labels(handleMouse(m, mouseAt(rect.left - 1, rect.top + 8))), Labels{});
  EXPECT_EQ(m.mode, modeModel);
  // The second model's row: body row 4, eight rows below the frame's top.
  EXPECT_EQ(labels(handleMouse(m, mouseAt(modelsColumn, rect.top + 9))), Labels{"selectModel"});
  EXPECT_EQ(m.modelIndex, 1);

  handleMouse(m, mouseAt(rect.left + 4, rect.top + 8, term::MouseButton::WheelDown));
  EXPECT_EQ(m.modelColumnFocus, 0);
  EXPECT_EQ(m.modelPurposeIndex, 3);
  handleMouse(m, mouseAt(rect.left - 1, rect.top + 8, term::MouseButton::WheelUp));  // outside
  EXPECT_EQ(m.modelPurposeIndex, 3);
}

TEST_F(MouseTest, ClicksLandOnTheRowDrawnWhenTheFrameGrows) {
  // 80 x 24: the panel's rectangle is 66 x 18 at (7, 3), but its body is one
  // row taller than the frame's body area, so the frame is drawn from row 2.
  m.width = 80;
  m.height = 24;
  m.mode = modeModel;
  const int modelsColumn = 7 + 3 + 16 + 18 + 6;
  EXPECT_EQ(labels(handleMouse(m, mouseAt(modelsColumn, 11))), Labels{"selectModel"});  // the second model's row
  EXPECT_EQ(m.modelIndex, 1);
}

}  // namespace
}  // namespace ozmira::tui
