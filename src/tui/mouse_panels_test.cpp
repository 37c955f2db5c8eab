#include "tui/mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/kit/panel_frame.h"
#include "tui/modal_view.h"
#include "tui/mouse_test_support.h"
#include "tui/shell/activity_panel.h"
#include "tui/shell/attachments_panel.h"
#include "tui/shell/shutdown_panel.h"
#include "tui/state/conversation_test_support.h"
#include "tui/state/model_test_support.h"
#include "tui/state/node_test_support.h"

namespace ozmira::tui {
namespace {

using testing_mouse::mouseAt;
using testing_mouse::projectFile;
using testing_model::Labels;
using testing_model::labels;

class PanelMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.width = 100;
    m.height = 40;
    testing_mouse::twoSessions(m);
  }

  Labels click(int x, int y) { return labels(handleMouse(m, mouseAt(x, y))); }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(PanelMouseTest, TheSessionsPanelInContentCoordinates) {
  m.mode = modeResume;  // the rectangle (9, 5, 82, 30): content from (12, 10)
  EXPECT_EQ(click(5, 10), Labels{});   // outside
  EXPECT_EQ(click(12, 7), Labels{});   // the title: local row -3
  EXPECT_EQ(click(12, 40), Labels{});  // under the screen
  EXPECT_EQ(m.mode, modeResume);
  EXPECT_FALSE(m.busy);
  EXPECT_EQ(click(12, 11), Labels{"resume"});  // local (0, 1): the second choice
  EXPECT_EQ(m.resumeIndex, 1);
  EXPECT_EQ(m.status, "Resuming...");
}

TEST_F(PanelMouseTest, TheWheelMovesListsClampedWhereverThePointerIs) {
  m.mode = modeResume;
  handleMouse(m, mouseAt(0, 0, term::MouseButton::WheelDown));
  EXPECT_EQ(m.resumeIndex, 2);  // three choices: clamped at the last
  handleMouse(m, mouseAt(50, 20, term::MouseButton::WheelUp));
  EXPECT_EQ(m.resumeIndex, 0);
  m.mode = modeAttachments;
  for (const char* name : {"a", "b", "c", "d", "e"}) m.attachments.push_back(projectFile(name));
  handleMouse(m, mouseAt(99, 39, term::MouseButton::WheelDown));
  EXPECT_EQ(m.attachmentIndex, 3);
  handleMouse(m, mouseAt(99, 39, term::MouseButton::WheelDown));
  EXPECT_EQ(m.attachmentIndex, 4);
  for (const mode panel : {modeHelp, modeShutdown, modeAttachment}) {
    m.mode = panel;
    EXPECT_EQ(labels(handleMouse(m, mouseAt(50, 20, term::MouseButton::WheelDown))), Labels{});
    EXPECT_EQ(m.mode, panel);
  }
}

TEST_F(PanelMouseTest, TheShutdownPanelsButtons) {
  m.mode = modeShutdown;  // the rectangle (15, 11, 70, 18)
  EXPECT_EQ(shutdownModalGeometryFor(100, 40), (modalRect{15, 11, 70, 18}));
  EXPECT_EQ(click(30, 17), Labels{});  // local row 1: the explanation
  EXPECT_EQ(m.mode, modeShutdown);
  EXPECT_EQ(click(70, 19), Labels{});  // the right half cancels
  EXPECT_EQ(m.mode, modeMain);
  EXPECT_EQ(m.status, "Shutdown cancelled");
  m.mode = modeShutdown;
  EXPECT_EQ(click(30, 19), Labels{"shutdown"});  // local row 3, the left half confirms
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "Requesting Ozmira shutdown...");
  EXPECT_EQ(m.mode, modeShutdown);
  EXPECT_EQ(click(30, 19), Labels{});  // not twice
  EXPECT_EQ(click(10, 19), Labels{});  // outside the panel
}

TEST_F(PanelMouseTest, HelpAndUpdatePanelsCloseOnAClickInside) {
  for (const mode panel : {modeHelp, modeUpdatePanel}) {
    m.mode = panel;
    click(2, 2);  // outside the frame
    EXPECT_EQ(m.mode, panel);
    const modalRect frame = drawnModalFrame(modalView(m), modalGeometryFor(100, 40));
    click(frame.left, frame.top);  // its border is inside
    EXPECT_EQ(m.mode, modeMain);
  }
}

TEST_F(PanelMouseTest, AttachmentsListAndDetails) {
  m.attachments = {projectFile("a"), projectFile("b"), projectFile("c")};
  m.mode = modeAttachments;
  const modalRect list = modalGeometryFor(100, 40);
  click(list.left + 3, list.top + 5 + 1);  // body row 1
  EXPECT_EQ(m.mode, modeAttachment);
  EXPECT_EQ(m.attachmentIndex, 1);
  EXPECT_EQ(m.attachmentBackMode, modeAttachments);
  // A click on the details' upper part goes back to the list.
  const modalRect detail = attachmentModalGeometryFor(100, 40);
  click(detail.left + 3, detail.top + 5);
  EXPECT_EQ(m.mode, modeAttachments);
  EXPECT_EQ(m.attachments.size(), 3u);
  // The lower left half, where the remove hint is, removes it.
  m.mode = modeAttachment;
  click(detail.left + 3, detail.top + 5 + detail.height - 9);
  EXPECT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.mode, modeAttachments);
  m.mode = modeAttachment;
  click(detail.left + detail.width - 4, detail.top + 5 + detail.height - 9);  // the right half only closes
  EXPECT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.mode, modeAttachments);
}

// On 80 x 24 the activity panel's rectangle starts on row 3, but its body
// is a line taller than the rectangle holds: the frame is drawn from row 2,
// and its first list line is screen row 9.
TEST_F(PanelMouseTest, AGrownFrameIsHitWhereItIsDrawn) {
  m.width = 80;
  m.height = 24;
  m.chainID = "c1";
  // The reply's three lines take the detail pane's two.
  m.nodes["c1"] = {testing_node::node("c1", "n1", 1),
                   testing_node::node("c1", "n2", 2, "transmission", {{"text", "a\n\nb"}})};
  openActivity(m, "");
  ASSERT_EQ(m.activityIndex, 1);
  const modalRect rect = modalGeometryFor(80, 24);
  EXPECT_EQ(rect, (modalRect{7, 3, 66, 18}));
  EXPECT_EQ(drawnModalFrame(modalView(m), rect), (modalRect{7, 2, 66, 19}));
  click(20, 9);
  EXPECT_EQ(m.activityIndex, 0);
  // The first row's one-line details fit: the frame is back on the
  // rectangle, and the second list line is row 11.
  EXPECT_EQ(drawnModalFrame(modalView(m), rect), rect);
  click(20, 11);
  EXPECT_EQ(m.activityIndex, 1);
  click(20, 10);  // grown again: the selected row, whose details open
  EXPECT_TRUE(m.activityExpanded["n2"]);
  click(20, 7);  // the search line
  EXPECT_TRUE(m.activitySearching);
  // The help panel's long body grows its frame to the screen's top.
  m.mode = modeHelp;
  const modalRect help = drawnModalFrame(modalView(m), rect);
  ASSERT_LT(help.top, rect.top);
  click(20, help.top);
  EXPECT_EQ(m.mode, modeMain);
}

}  // namespace
}  // namespace ozmira::tui
