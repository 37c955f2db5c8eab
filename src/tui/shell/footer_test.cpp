/*
 * Renders the footer and reads the line back, either as cells with colours or as text stripped of
 * escapes. attached() supplies an idle model with a session, following the tail, and each test
 * then changes the state it is about. Colour tests set the true-colour profile before rendering,
 * because the emitted colours depend on it. Expected texts are compared at the start of the line
 * for the status and at its end for the hints.
 */
#include "tui/shell/footer.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/sgr.h"
#include "text/truncate.h"
#include "tui/kit/display_text.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"

namespace ozmira::tui {
namespace {

using testing_cells::cellOf;
using testing_cells::columnOf;

struct FailureCase {
  std::string status;
  bool failure;
};

class StatusIndicatesFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(StatusIndicatesFailure, Words) {
  EXPECT_EQ(statusIndicatesFailure(GetParam().status), GetParam().failure) << GetParam().status;
}

// Words match in any letter case and inside longer words: "unfailedness" counts because it
// contains "failed".
INSTANTIATE_TEST_SUITE_P(Texts, StatusIndicatesFailure,
                         testing::Values(FailureCase{"Send failed: dial: connection refused", true},
                                         FailureCase{"ERROR in request", true}, FailureCase{"Refused", true},
                                         FailureCase{"unfailedness", true}, FailureCase{"Sending...", false},
                                         FailureCase{"", false}, FailureCase{"Connected", false}));

// Sets no busy, working or unread state, so the footer of this model is the plain status in the
// accent colour until a test changes something.
Model attached(int64_t width) {
  Model m;
  m.width = width;
  m.height = 40;
  m.session = testing_cells::session("s1", "c1");
  m.chainID = "c1";
  m.followTail = true;
  m.status = "Ready";
  return m;
}

// One row of the hint table. The hints are given in full, before any cut to the line's width, and
// the name becomes part of the test's name.
struct HintCase {
  std::string name;
  bool session, working;
  int64_t width;
  timelineViewMode view;
  std::string hints;
};

class FooterHints : public testing::TestWithParam<HintCase> {};

TEST_P(FooterHints, ByStateAndWidth) {
  const HintCase& c = GetParam();
  Model m = attached(c.width);
  if (!c.session) m.session.reset();
  // The flag is set even when the session was just removed: NoSessionWide expects the preview
  // hints although its chain is marked as working.
  m.working["c1"] = c.working;
  m.timelineView = c.view;
  const std::string line = text::strip(footerView(m));
  // The width is counted in cells, since characters such as ↑ and ⌥ take three bytes but are not
  // three columns wide.
  EXPECT_EQ(text::decodeCells(footerView(m)).width(0), c.width);
  // The right part gets at most half the line: the longest hint sets are
  // shown cut until the terminal is wide enough.
  const std::string tail = text::truncate(c.hints + "  ", static_cast<int>(c.width / 2), "...");
  // Guards the subtraction below, which is unsigned and would wrap if the tail were longer than
  // the line.
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
}

// The widths sit on both sides of the limits: 112 is wide, 111 and 84 are medium, 83 is narrow. At
// 112 half the line is 56 cells, so the two wide sets of an attached session are expected cut. At
// 160 the half is 80, and the idle set of 75 cells plus two blanks is shown whole.
INSTANTIATE_TEST_SUITE_P(
    Table, FooterHints,
    testing::Values(
        HintCase{"WorkingWide", true, true, 112, timelineViewFull,
                 "esc stop   tab chain   ^O tools   ^T compact   ⌥↑ history   /activity"},
        HintCase{"WorkingMedium", true, true, 111, timelineViewFull, "esc stop   ^O tools   ^T compact   tab chain"},
        HintCase{"WorkingNarrow", true, true, 83, timelineViewCompact, "esc stop   ^T full   /activity"},
        HintCase{"IdleWide", true, false, 112, timelineViewFull,
                 "tab chain   ^O tools   ^T compact   pgup/pgdn timeline   ⌥↑ history   /help"},
        HintCase{"IdleMedium", true, false, 111, timelineViewFull, "^O tools   ^T compact   pgup/pgdn   /help"},
        HintCase{"IdleMediumLow", true, false, 84, timelineViewCompact, "^O tools   ^T full   pgup/pgdn   /help"},
        HintCase{"IdleWideWhole", true, false, 160, timelineViewFull,
                 "tab chain   ^O tools   ^T compact   pgup/pgdn timeline   ⌥↑ history   /help"},
        HintCase{"IdleNarrow", true, false, 83, timelineViewFull, "^T compact   ^O tools   /help"},
        HintCase{"NoSessionWide", false, true, 130, timelineViewFull,
                 "↑↓ preview sessions   enter open   type to start new"},
        HintCase{"NoSessionMedium", false, false, 100, timelineViewFull, "↑↓ preview   enter open   type to start"},
        HintCase{"NoSessionNarrow", false, false, 60, timelineViewFull, "↑↓ preview   enter open"}),
    [](const auto& info) { return info.param.name; });

TEST(Footer, FailureIsRedWithCross) {
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
  Model m = attached(130);
  m.status = "Send failed: dial unix /tmp/x.sock: connection refused";
  const text::CellGrid grid = text::decodeCells(footerView(m));
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(grid.text(0).rfind("  ✗ Send failed: dial unix", 0), 0u) << grid.text(0);
  EXPECT_EQ(cellOf(grid, 0, "✗").foreground, text::SgrColor::of(colorRed));
  EXPECT_EQ(cellOf(grid, 0, "refused").foreground, text::SgrColor::of(colorRed));
  EXPECT_EQ(cellOf(grid, 0, "tab chain").foreground, text::SgrColor::of(colorDim));
}

TEST(Footer, BusyShowsOrangeSpinnerAndMutedText) {
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
  Model m = attached(130);
  m.busy = true;
  m.status = "Sending...";
  const text::CellGrid grid = text::decodeCells(footerView(m));
  // The glyph is taken from the same model that was rendered, so the test does not depend on which
  // spinner frame is current.
  const std::string glyph(spinnerGlyph(m));
  EXPECT_EQ(grid.text(0).rfind("  " + glyph + " Sending...", 0), 0u) << grid.text(0);
  EXPECT_EQ(cellOf(grid, 0, glyph).foreground, text::SgrColor::of(colorOrange));
  EXPECT_EQ(cellOf(grid, 0, "Sending").foreground, text::SgrColor::of(colorMuted));
}

TEST(Footer, PlainStatusInAccentNotBold) {
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
  Model m = attached(130);
  const text::CellGrid grid = text::decodeCells(footerView(m));
  EXPECT_EQ(grid.text(0).rfind("  Ready", 0), 0u);
  EXPECT_EQ(cellOf(grid, 0, "Ready").foreground, text::SgrColor::of(colorAccent));
  EXPECT_FALSE(cellOf(grid, 0, "Ready").bold);
}

TEST(Footer, UnreadWhileScrolledUpReplacesTheStatus) {
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
  Model m = attached(130);
  m.unread["c1"] = 2;
  // An unread count alone does not replace the status; the view must also have stopped following
  // the tail.
  m.followTail = false;
  const text::CellGrid grid = text::decodeCells(footerView(m));
  EXPECT_EQ(grid.text(0).rfind("  2 new update(s) · Ctrl+End follows latest", 0), 0u) << grid.text(0);
  EXPECT_EQ(cellOf(grid, 0, "2 new").foreground, text::SgrColor::of(colorAccent));

  // Being busy changes only the lead: the notice keeps its text and moves behind the spinner.
  m.busy = true;
  const std::string busy = text::strip(footerView(m));
  EXPECT_EQ(busy.rfind("  " + std::string(spinnerGlyph(m)) + " 2 new update(s)", 0), 0u) << busy;

  // The count of 2 is still stored here, but following the tail brings the status back.
  m.followTail = true;
  m.busy = false;
  EXPECT_EQ(text::strip(footerView(m)).rfind("  Ready", 0), 0u);
}

TEST(Footer, StatusKeepsTwelveCellsBesideWideHints) {
  Model m = attached(30);
  m.session.reset();  // "↑↓ preview   enter open": 23 cells, so 30 - 23 - 4 < 12
  m.status = "a status far too long for the room";
  const std::string line = text::strip(footerView(m));
  // The expected text goes through the same clip with the same 12 cells, so the test holds
  // whatever mark clip puts at a cut.
  EXPECT_EQ(line.rfind("  " + clip(m.status, 12), 0), 0u) << line;
}

TEST(Footer, StatusIsSanitised) {
  Model m = attached(130);
  m.status = "Send failed: \x1b[2Jboom";
  // The search runs on the raw output, because stripping or decoding would take the sequence out
  // and hide a leak. The status contains "failed", so it is the red branch that is tested.
  EXPECT_EQ(footerView(m).find("\x1b[2J"), std::string::npos);
}

}  // namespace
}  // namespace ozmira::tui
