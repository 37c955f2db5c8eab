#include "tui/shell/sidebar_preview.h"

#include <gtest/gtest.h>

#include "term/msg.h"
#include "tui/state/conversation_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;

// Three recent root chains (r1..r3), plus chains that never are recent
// rows: a child, a main chain, one whose session is unknown.
class SidebarPreviewTest : public ::testing::Test {
 protected:
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  void SetUp() override {
    m.Update(term::WindowSizeMsg{130, 40});
    m.sessions = {testing_conversation::session("s1", "r1", "First"), testing_conversation::session("s2", "r2", "Second"),
                  testing_conversation::session("s3", "r3", "Third"), testing_conversation::session("s4", "main", "Main")};
    protocol::Chain main = testing_conversation::chain("main", "s4");
    main.IsMain = true;
    m.chains = {testing_conversation::chain("r1", "s1"), testing_conversation::chain("kid", "s1", "r1"), main, testing_conversation::chain("r2", "s2"),
                testing_conversation::chain("lost", "gone"), testing_conversation::chain("r3", "s3")};
  }
};

TEST_F(SidebarPreviewTest, TheHighlightWrapsOverTheNewSessionRowAndTheRecentRows) {
  moveSidebarPreview(m, -1);
  EXPECT_EQ(m.sidebarPreviewIndex, 3);  // up from New session: the third chain
  moveSidebarPreview(m, +1);
  EXPECT_EQ(m.sidebarPreviewIndex, 0);  // down from the third: New session
  moveSidebarPreview(m, +1);
  EXPECT_EQ(m.sidebarPreviewIndex, 1);
}

TEST_F(SidebarPreviewTest, APreviewShowsTheChainWithoutAttachingIt) {
  m.input.setValue("");
  m.followTail = false;
  m.unread["r2"] = 3;
  m.sidebarPreviewIndex = 2;
  EXPECT_EQ(labels(previewSidebarSelection(m)), Labels{"loadHistory"});
  EXPECT_EQ(m.chainID, "r2");
  EXPECT_FALSE(m.session);
  EXPECT_EQ(m.status, "Preview · Second · Enter to open");
  EXPECT_FALSE(m.followTail);  // the preview leaves following and unread alone
  EXPECT_EQ(m.unread["r2"], 3);
  EXPECT_TRUE(m.drafts.empty());

  EXPECT_EQ(labels(confirmSidebarPreview(m)), Labels{"resume"});
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "Resuming...");
  EXPECT_FALSE(confirmSidebarPreview(m));  // busy: once
}

TEST_F(SidebarPreviewTest, TheNewSessionRowEmptiesTheView) {
  m.chainID = "r1";
  m.sidebarPreviewIndex = 0;
  EXPECT_FALSE(previewSidebarSelection(m));
  EXPECT_EQ(m.chainID, "");
  EXPECT_EQ(m.status, "Preview · New session · Enter to stay, first message creates a chain");
  m.chainID = "r1";
  EXPECT_FALSE(confirmSidebarPreview(m));
  EXPECT_EQ(m.chainID, "");
  EXPECT_EQ(m.status, "New session · first message creates a child chain");
}

TEST_F(SidebarPreviewTest, NothingHappensAttachedOrPastTheList) {
  m.sidebarPreviewIndex = 9;
  m.status = "kept";
  EXPECT_FALSE(previewSidebarSelection(m));
  EXPECT_FALSE(confirmSidebarPreview(m));
  EXPECT_EQ(m.status, "kept");

  m.session = m.sessions[0];
  m.chainID = "r1";
  m.sidebarPreviewIndex = 1;
  EXPECT_FALSE(previewSidebarSelection(m));
  EXPECT_FALSE(confirmSidebarPreview(m));
  EXPECT_EQ(m.chainID, "r1");
  EXPECT_FALSE(m.busy);
}

}  // namespace
}  // namespace ozmira::tui
