/*
 * Renders the header of a 130-column model and reads it back as cells, checking texts, colours and
 * the room left for the title. The fixture's model is connected, idle and follows the tail; tests
 * change its fields and render again, since cells() and line0() keep no earlier result. Expected
 * title widths are sums over the fixed texts around the title, so a new product name, state label
 * or chip text changes those numbers too.
 */
#include "tui/shell/header.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/sgr.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/shell/marquee.h"

namespace ozmira::tui {
namespace {

using testing_cells::cellOf;
using testing_cells::columnOf;

struct BadgeCase {
  int64_t count;
  std::string want;
};

class UnreadBadge : public testing::TestWithParam<BadgeCase> {};

TEST_P(UnreadBadge, Text) { EXPECT_EQ(unreadBadge(GetParam().count), GetParam().want); }

// 99 and 100 stand on either side of the cap, and -3 shows that a negative count is treated like
// none.
INSTANTIATE_TEST_SUITE_P(Counts, UnreadBadge,
                         testing::Values(BadgeCase{-3, ""}, BadgeCase{0, ""}, BadgeCase{1, "↓1"}, BadgeCase{5, "↓5"},
                                         BadgeCase{99, "↓99"}, BadgeCase{100, "↓99+"}, BadgeCase{150, "↓99+"}));

class Header : public testing::Test {
 protected:
  void SetUp() override {
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    m.width = 130;
    m.height = 40;
    // The trailing slash makes the title tests cover its removal: the directory must still be
    // shown as "ozmira".
    m.cwd = "/home/dev/projects/ozmira/";
    m.sessions = {testing_cells::session("s1", "c1", "Fix the parser")};
    m.chains = {testing_cells::chain("c1", "s1")};
    // Tests that need another title change it in m.sessions, not in this field; the header looks
    // it up there.
    m.session = m.sessions[0];
    m.chainID = "c1";
    m.followTail = true;
  }

  // The geometry passed here does not affect the result, because headerView takes its width from
  // the model.
  text::CellGrid cells() const { return text::decodeCells(headerView(m, mainGeometryFor(130, 40, 0))); }
  std::string line0() const { return cells().text(0); }

  Model m;
};

TEST_F(Header, LeftPartNamesProductDirectoryAndTitle) {
  const text::CellGrid grid = cells();
  EXPECT_EQ(grid.text(0).rfind("◆ ozmira code  ozmira  ›  Fix the parser", 0), 0u) << grid.text(0);
  EXPECT_TRUE(grid.at(0, 0).bold);
  EXPECT_EQ(grid.at(0, 0).foreground, text::SgrColor::of(colorAccent));
  EXPECT_EQ(cellOf(grid, 0, "ozmira  ›").foreground, text::SgrColor::of(colorMuted));
  EXPECT_EQ(cellOf(grid, 0, "Fix the parser").foreground, text::SgrColor::of(colorText));
}

TEST_F(Header, SecondLineIsARuleOfTheWidth) {
  const text::CellGrid grid = cells();
  std::string rule;
  // The rule is built by appending, because its character takes three bytes and cannot be repeated
  // by the fill constructor of std::string.
  for (int i = 0; i < 130; ++i) rule += "─";
  EXPECT_EQ(grid.text(1), rule);
  EXPECT_EQ(grid.at(1, 0).foreground, text::SgrColor::of(colorDim));
}

TEST_F(Header, LinesSpanTheWidth) {
  const text::CellGrid grid = cells();
  EXPECT_EQ(grid.width(0), 130);
  EXPECT_EQ(grid.height(), 2);
}

TEST_F(Header, PreviewAndUnknownChainTitles) {
  // Without a session the focused chain is still known, so its title appears behind the preview
  // mark.
  m.session.reset();
  EXPECT_NE(line0().find("›  preview · Fix the parser"), std::string::npos) << line0();
  m.session = m.sessions[0];
  // An id without a chain and an empty id give the same title, and with the session back there is
  // no preview mark.
  m.chainID = "gone";
  EXPECT_NE(line0().find("›  new session"), std::string::npos) << line0();
  m.chainID.clear();
  EXPECT_NE(line0().find("›  new session"), std::string::npos);
}

TEST_F(Header, TitleFromTheRuntimeIsSanitised) {
  m.sessions[0].Title = "evil\x1b]0;pwned\x07 title";
  // ESC ] opens an operating system command, here one that would set the window title. The raw
  // output is searched, because decoding into cells would hide the sequence.
  EXPECT_EQ(headerView(m, mainGeometryFor(130, 40, 0)).find("\x1b]"), std::string::npos);
}

TEST_F(Header, UnreadWhileScrolledUpIsBlueNew) {
  m.unread["c1"] = 5;
  m.followTail = false;
  const text::CellGrid grid = cells();
  // This is an assertion because the colour check that follows needs the text to be on the line.
  ASSERT_NE(columnOf(grid, 0, "↓5 new"), -1) << grid.text(0);
  EXPECT_EQ(cellOf(grid, 0, "↓5 new").foreground, text::SgrColor::of(colorBlue));

  // The count of 5 is still stored; following the tail is enough to hide it and bring the idle
  // state back.
  m.followTail = true;
  const text::CellGrid following = cells();
  EXPECT_EQ(columnOf(following, 0, "↓5"), -1);
  EXPECT_EQ(cellOf(following, 0, "○ idle").foreground, text::SgrColor::of(colorDim));
}

TEST_F(Header, WorkingWithUnreadShowsSpinnerDotAndBadge) {
  m.working["c1"] = true;
  m.unread["c1"] = 3;
  m.followTail = false;
  const text::CellGrid grid = cells();
  const std::string state = std::string(spinnerGlyph(m)) + " working · ↓3";
  ASSERT_NE(columnOf(grid, 0, state), -1) << grid.text(0);
  // Beside the working state the badge stands without "new", which belongs to the unread state
  // alone.
  EXPECT_EQ(columnOf(grid, 0, "↓3 new"), -1);
  EXPECT_EQ(cellOf(grid, 0, state).foreground, text::SgrColor::of(colorOrange));
  // The colour is read at the first cell of the text searched for, so this tests the separator
  // although the badge is part of the search.
  EXPECT_EQ(cellOf(grid, 0, " · ↓3").foreground, text::SgrColor::of(colorDim));
  EXPECT_EQ(cellOf(grid, 0, "↓3").foreground, text::SgrColor::of(colorBlue));
}

TEST_F(Header, BusyShowsUpdatingInMuted) {
  m.busy = true;
  const text::CellGrid grid = cells();
  const std::string state = std::string(spinnerGlyph(m)) + " updating";
  ASSERT_NE(columnOf(grid, 0, state), -1) << grid.text(0);
  EXPECT_EQ(cellOf(grid, 0, state).foreground, text::SgrColor::of(colorMuted));
}

// A lost connection outranks every other state, so no later activity or
// text can hide it.
TEST_F(Header, ALostConnectionShowsDisconnectedInRed) {
  struct Case {
    const char* name;
    std::function<void(Model&)> also;
  };
  const Case cases[] = {
      {"idle", [](Model&) {}},
      {"busy", [](Model& m) { m.busy = true; }},
      {"unread", [](Model& m) {
         m.unread["c1"] = 4;
         m.followTail = false;
       }},
      {"working", [](Model& m) { m.working["c1"] = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case works on its own copy, so the states do not pile up from one case to the next.
    Model shown = m;
    shown.disconnected = true;
    c.also(shown);
    const text::CellGrid grid = text::decodeCells(headerView(shown, mainGeometryFor(130, 40, 0)));
    // Of the three blanks before the symbol, two separate state and chip and the third is the
    // chip's own padding; the last blank is the padding on its right.
    ASSERT_NE(columnOf(grid, 0, "○ disconnected   ⌘  Choose models "), -1) << grid.text(0);
    EXPECT_EQ(cellOf(grid, 0, "○ disconnected").foreground, text::SgrColor::of(colorRed));
    EXPECT_EQ(columnOf(grid, 0, "idle"), -1);
  }
}

TEST_F(Header, ModelChip) {
  text::CellGrid grid = cells();
  ASSERT_NE(columnOf(grid, 0, "○ idle   ⌘  Choose models "), -1) << grid.text(0);
  const text::Cell& chip = cellOf(grid, 0, " ⌘");
  EXPECT_EQ(chip.background, text::SgrColor::of(colorSelectionBackground));
  EXPECT_EQ(chip.foreground, text::SgrColor::of(colorText));
  EXPECT_EQ(grid.text(0).substr(grid.text(0).size() - 1), " ") << "one blank of chip background on the right";

  // Only the model id is filled in, so the chip shows the general name "Provider" in the
  // provider's place.
  m.current = protocol::Model();
  m.current->ModelID = "gpt-x";
  grid = cells();
  EXPECT_NE(columnOf(grid, 0, "⌘  Thinking  ›  Provider  ›  gpt-x "), -1) << grid.text(0);
}

TEST_F(Header, LongTitleScrollsInItsRoom) {
  m.sessions[0].Title = std::string(200, 'x') + "END";
  const int room = headerTitleLimit(m);
  // "◆ ozmira code  ozmira  ›  " is 26 cells; "○ idle" 6, two blanks, "⌘  Choose models" 16.
  // The chip's two padding blanks are kept free too.
  EXPECT_EQ(room, 130 - 26 - (6 + 2 + 16) - 2);
  // Of the 78 cells, 75 hold the title and three the dots; the state text follows without a blank.
  EXPECT_NE(line0().find("›  " + std::string(room - 3, 'x') + "...○ idle"), std::string::npos) << line0();
  m.sidebarTitleOffset = 200;  // the title's end, then the loop's separator
  // The offset skips the 200 x, which leaves "END" with 3 cells, the separator with 5 and 70 cells
  // for the title starting over.
  const std::string scrolled = line0();
  EXPECT_NE(scrolled.find("›  END  ·  " + std::string(room - 8, 'x') + "○ idle"), std::string::npos) << scrolled;
}

// At 87 columns the room is 87 - 21 - 24 - 2 = 40 cells. A title of exactly
// that width fills the line to the state text: it is drawn whole, and it
// does not scroll (so it keeps no tick running).
TEST_F(Header, ATitleAsWideAsItsRoomIsDrawnWholeAndStays) {
  m.width = 87;
  m.cwd = "/w";
  const std::string title = std::string(36, 't') + "TAIL";
  m.sessions[0].Title = title;
  ASSERT_EQ(headerTitleLimit(m), 40);
  EXPECT_FALSE(headerTitleOverflows(m));
  const std::string line = text::decodeCells(headerView(m, mainGeometryFor(87, 40, 0))).text(0);
  EXPECT_EQ(line, "◆ ozmira code  w  ›  " + title + "○ idle   ⌘  Choose models ");
  m.width = 86;  // one cell less and the title is cut
  EXPECT_NE(text::decodeCells(headerView(m, mainGeometryFor(86, 40, 0))).text(0).find("ttt...○ idle"),
            std::string::npos);
}

TEST_F(Header, TitleRoomIsNeverBelowEight) {
  m.width = 20;
  // 20 - 26 - 24 - 2 is negative, so the floor applies. The parts no longer fit side by side, yet
  // the line must still be exactly 20 cells wide.
  EXPECT_EQ(headerTitleLimit(m), 8);
  EXPECT_EQ(text::decodeCells(headerView(m, mainGeometryFor(20, 40, 0))).width(0), 20);
}

TEST(ChainPieces, WorkingAndUnreadReadAbsentKeysAsEmpty) {
  Model m;
  EXPECT_FALSE(chainWorking(m, ""));
  EXPECT_FALSE(chainWorking(m, "c"));
  EXPECT_EQ(unreadCount(m, "c"), 0);
  // The true entry under the empty key makes the check below depend on the id being empty, not on
  // the entry being absent.
  m.working[""] = true;
  m.working["c"] = true;
  m.unread["c"] = 7;
  EXPECT_FALSE(chainWorking(m, "")) << "an empty id never works";
  EXPECT_TRUE(chainWorking(m, "c"));
  EXPECT_EQ(unreadCount(m, "c"), 7);
}

}  // namespace
}  // namespace ozmira::tui
