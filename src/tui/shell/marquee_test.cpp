/*
 * Checks the marquee's reset, its titles and prefix, and the widths at which a title starts to
 * overflow. attach() installs a session with a root chain and a deeper child, and tests then
 * change the chain in view, the session or the terminal size. The overflow tests sit on the
 * boundary: a title exactly as wide as its room fits, and one cell more does not.
 */
#include "tui/shell/marquee.h"

#include <gtest/gtest.h>

#include "tui/shell/header.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

protocol::Chain chain(std::string id, std::string session, int64_t depth, std::string status = "running",
                      std::optional<std::string> parent = std::nullopt) {
  protocol::Chain c;
  c.ID = std::move(id);
  c.SessionID = std::move(session);
  c.Depth = depth;
  c.Status = std::move(status);
  c.ParentChainID = std::move(parent);
  return c;
}

class MarqueeTest : public ::testing::Test {
 protected:
  // Declared before the model, because members are initialised in this order and the model's
  // initialiser uses the peer's transport.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  // A session "s" whose root chain "root" carries `title`, with a child
  // chain "kid" two levels deep.
  void attach(std::string title, std::string focused = "root") {
    protocol::Session s;
    s.ID = "s";
    s.ChainID = "root";
    s.Title = std::move(title);
    m.sessions = {s};
    // The child's depth is 3, not 2, so the prefix test sees more than one step of indent.
    m.chains = {chain("root", "s", 1, "done"), chain("kid", "s", 3, "running", "root")};
    m.session = s;
    m.chainID = std::move(focused);
  }
};

TEST_F(MarqueeTest, ResetOnlyForAnotherChain) {
  m.sidebarMarqueeKey = "a";
  m.sidebarTitleOffset = 7;
  // The key is unchanged, so the offset of 7 has to survive.
  resetSidebarMarquee(m, "a");
  EXPECT_EQ(m.sidebarTitleOffset, 7);
  resetSidebarMarquee(m, "b");
  EXPECT_EQ(m.sidebarTitleOffset, 0);
  EXPECT_EQ(m.sidebarMarqueeKey, "b");
}

TEST_F(MarqueeTest, FocusedTitlesAndPrefix) {
  EXPECT_EQ(focusedSidebarTitle(m), "");
  EXPECT_EQ(focusedSidebarPrefix(m), "");
  EXPECT_EQ(focusedHeaderTitle(m), "new session");

  attach("Fix the parser");
  EXPECT_EQ(focusedSidebarTitle(m), "Fix the parser");
  EXPECT_EQ(focusedSidebarPrefix(m), "  ✓  ");
  EXPECT_EQ(focusedHeaderTitle(m), "Fix the parser");

  m.chainID = "kid";
  // A working chain shows the spinner's current frame in place of its status marker.
  m.working["kid"] = true;
  m.spinnerFrame = 1;
  EXPECT_EQ(focusedSidebarPrefix(m), "      ⠙  ");  // two levels below the first

  // The session is still attached, but the chain is in no list, so the lookup itself has to fail
  // cleanly.
  m.chainID = "unknown";
  EXPECT_EQ(focusedSidebarTitle(m), "");
  EXPECT_EQ(focusedHeaderTitle(m), "new session");
}

TEST_F(MarqueeTest, PreviewHasNoSidebarTitleButAHeaderTitle) {
  attach("Fix the parser");
  // Only the session goes; the chain list and the chain in view stay, which is all the header
  // needs.
  m.session.reset();
  EXPECT_EQ(focusedSidebarTitle(m), "");
  EXPECT_EQ(focusedHeaderTitle(m), "Fix the parser");
}

TEST_F(MarqueeTest, SidebarOverflow) {
  m.height = 40;
  struct Case {
    std::string name;
    int64_t width;
    std::string title;
    int64_t unread;
    bool overflows;
  };
  // At 130 columns the sidebar is 26 wide; the root's prefix takes 5.
  for (const Case& c : {
           // 26 - 5 leaves 21 cells. The third case has the title of the first, so only the badge
           // makes it overflow.
           Case{"fits", 130, std::string(21, 'a'), 0, false},
           Case{"one too wide", 130, std::string(22, 'a'), 0, true},
           Case{"badge takes room", 130, std::string(21, 'a'), 5, true},
           Case{"no sidebar", 87, std::string(60, 'a'), 0, false},
       }) {
    attach(c.title);
    m.width = c.width;
    // The model is shared by all the cases, so a count left from the badge case would narrow the
    // next one.
    m.unread.clear();
    if (c.unread > 0) m.unread["root"] = c.unread;
    EXPECT_EQ(sidebarTitleOverflows(m), c.overflows) << c.name;
  }
}

TEST_F(MarqueeTest, HeaderOverflowMeasuresTheLabelAlone) {
  m.height = 40;
  m.width = 80;
  attach("short");
  EXPECT_FALSE(headerTitleOverflows(m));
  // 120 cells cannot fit on a screen of 80, whatever the header's limit is.
  attach(std::string(120, 'x'));
  EXPECT_TRUE(headerTitleOverflows(m));
  EXPECT_FALSE(sidebarTitleOverflows(m));  // 80 columns: no sidebar
}

TEST_F(MarqueeTest, APreviewTitleThatFitsWithoutItsPrefixDoesNotScroll) {
  m.height = 40;
  m.width = 100;
  attach("");
  m.session.reset();
  // The limit is read from the model rather than written as a number, so the test follows changes
  // to the header's layout.
  const int limit = headerTitleLimit(m);
  attach(std::string(static_cast<size_t>(limit), 'x'));
  // attach() sets the session again, so it has to be removed after each call to get back to a
  // preview.
  m.session.reset();
  EXPECT_FALSE(headerTitleOverflows(m));
  attach(std::string(static_cast<size_t>(limit) + 1, 'x'));
  m.session.reset();
  EXPECT_TRUE(headerTitleOverflows(m));
}

}  // namespace
}  // namespace ozmira::tui
