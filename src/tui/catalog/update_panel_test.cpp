/*
 * Drives the update panel through a test Model and checks its line building, paging, rendered
 * text, keys, opening and results. The fixture's tests start from the same SetUp state, write
 * model fields directly, then check those fields or the decoded screen. A command is judged by its
 * label, and results are handed in as messages built by hand, so no real check or apply is needed.
 */
#include "tui/catalog/update_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;
using Lines = std::vector<std::string>;

// Lines "line 1" to "line n" joined.
std::string numbered(int n) {
  // The separator goes in front of the second and later lines, so the text has no trailing
  // newline: numbered(40) is exactly 40 lines, with no empty 41st to upset the paging sums.
  std::string text;
  for (int i = 1; i <= n; ++i) text += (i > 1 ? "\n" : "") + ("line " + std::to_string(i));
  return text;
}

class UpdatePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A default panel 19 rows high: pages of 10 lines.
    m.width = 100;
    // The scrolling and footer tests depend on this height: with 40 lines and a page of 10, the
    // last full page starts at offset 30.
    m.height = 29;
    m.mode = modeUpdatePanel;
    m.updatePanelVersion = "Ozmira Rude build\n  version:  dev";
  }
  // Calls the panel's handler directly instead of going through m.Update, so these tests do not
  // depend on how keys are routed by mode.
  Labels press(const std::string& key) { return labels(handleUpdatePanelKey(m, term::makeKey(key))); }
  std::string screen() const { return text::decodeCells(updatePanelModalView(m)).text(); }

  // Declared before m, whose initialiser takes its transport from here. Members are destroyed in
  // reverse order, so the peer also outlives the model.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST(UpdatePanelPageRows, NineRowsLessAtLeastSix) {
  // 19 − 9 gives 10, and 15 − 9 gives 6, just on the floor. 10 − 9 would give 1 and is raised to
  // 6.
  EXPECT_EQ(updatePanelPageRows(19), 10);
  EXPECT_EQ(updatePanelPageRows(15), 6);
  EXPECT_EQ(updatePanelPageRows(10), 6);
}

TEST_F(UpdatePanelTest, LinesOfTheThreeReports) {
  struct Case {
    const char* name;
    std::string check, apply;
    bool working;
    Lines want;
  };
  // One empty line separates the parts, while blank lines at either end of a part are dropped and
  // the indent of its text is kept. The placeholder for a running check appears only when no check
  // report is held: the third case is working too, yet shows its report.
  const std::vector<Case> cases = {
      {"version only", "", "", false, {"Ozmira Rude build", "  version:  dev"}},
      {"check running", "", "", true, {"Ozmira Rude build", "  version:  dev", "", "Update check", "  working…"}},
      {"check held", "Update check\n  status: up to date\n\n", "", true,
       {"Ozmira Rude build", "  version:  dev", "", "Update check", "  status: up to date"}},
      {"both", "Check", "  \nApply\n  output\n \n", false,
       {"Ozmira Rude build", "  version:  dev", "", "Check", "", "Apply", "  output"}},
  };
  for (const Case& c : cases) {
    m.updatePanelReport = c.check;
    m.updatePanelApply = c.apply;
    m.updatePanelBusy = c.working;
    EXPECT_EQ(updatePanelLines(m), c.want) << c.name;
  }
}

TEST_F(UpdatePanelTest, ScrollingKeepsTheLastPageFull) {
  m.updatePanelVersion = numbered(40);
  struct Step {
    const char* key;
    int64_t offset;
  };
  // The steps form one sequence, each starting from the offset the step before it left. Offsets
  // stay within 0 to 30: "k" at 0 does not move, "pgdown" goes from 2 to 12, and "j" at 30 stays
  // there so that the last page remains full.
  const Step steps[] = {{"k", 0},     {"j", 1},      {"down", 2},   {"pgdown", 12}, {"end", 30}, {"j", 30},
                        {"up", 29},   {"ctrl+home", 0}, {"ctrl+end", 30}, {"home", 0}, {"pgdown", 10}};
  for (const Step& step : steps) {
    EXPECT_EQ(press(step.key), Labels{}) << step.key;
    EXPECT_EQ(m.updatePanelOffset, step.offset) << step.key;
  }
  // A whole page up from 5 would give −5, so the move has to stop at 0.
  m.updatePanelOffset = 5;
  press("pgup");
  EXPECT_EQ(m.updatePanelOffset, 0);
  // An offset can also go out of range without a key press, for example when the text gets
  // shorter. The clamp alone must bring 99 down to 30 and −3 up to 0.
  m.updatePanelOffset = 99;
  clampUpdatePanelOffset(m);
  EXPECT_EQ(m.updatePanelOffset, 30);
  m.updatePanelOffset = -3;
  clampUpdatePanelOffset(m);
  EXPECT_EQ(m.updatePanelOffset, 0);
}

TEST_F(UpdatePanelTest, TheFooterShowsThePositionOnlyWhenTheLinesOverflow) {
  m.updatePanelVersion = numbered(40);
  // At offset 30 the ten visible lines are 31 to 40, which is the range the footer must name.
  press("end");
  const std::string full = screen();
  EXPECT_NE(full.find("↑↓ scroll   c/r check   a apply   esc/q close   31–40/40"), std::string::npos);
  EXPECT_NE(full.find("line 31"), std::string::npos);
  EXPECT_EQ(full.find("line 30\n"), std::string::npos);
  // The footer counts from one, so offset 3 with ten lines shown reads 4–13.
  m.updatePanelOffset = 3;
  EXPECT_NE(screen().find("4–13/40"), std::string::npos);

  // Ten lines on a page of ten leave nothing hidden, so no position is drawn, even though the
  // offset is still 3 from the check above.
  m.updatePanelVersion = numbered(10);  // one page exactly
  EXPECT_EQ(screen().find("/10"), std::string::npos);
}

TEST_F(UpdatePanelTest, Subtitles) {
  struct Case {
    bool hasResult, ok, available, working;
    const char* subtitle;
  };
  // The third case shows the precedence: an available update is announced even while something
  // runs. A result that is not OK is treated like no result, which leaves the working text or the
  // default description.
  const Case cases[] = {
      {false, false, false, false, "Build identity, install metadata, and registry updates"},
      {false, false, false, true, "Working…"},
      {true, true, true, true, "Updates available · press a to apply"},
      {true, true, false, false, "Up to date with registry"},
      {true, false, false, true, "Working…"},
      {true, false, false, false, "Build identity, install metadata, and registry updates"},
  };
  for (const Case& c : cases) {
    m.updateHasResult = c.hasResult;
    m.updateLastResult.OK = c.ok;
    m.updateLastResult.UpdateAvailable = c.available;
    m.updatePanelBusy = c.working;
    EXPECT_NE(screen().find(c.subtitle), std::string::npos) << c.subtitle;
  }
}

TEST_F(UpdatePanelTest, WhileWorkingTheSpinnerLineFollowsTheText) {
  m.updatePanelBusy = true;
  // The frame is fixed so that spinnerGlyph gives the test the same glyph the view draws.
  m.spinnerFrame = 0;
  const std::string shown = screen();
  EXPECT_NE(shown.find(std::string(spinnerGlyph(m)) + " working…"), std::string::npos);
  EXPECT_NE(shown.find("Update check"), std::string::npos);
}

TEST_F(UpdatePanelTest, CheckAndApplyKeysUnlessSomethingRuns) {
  EXPECT_EQ(press("c"), Labels{"updateCheck"});
  EXPECT_TRUE(m.busy);
  EXPECT_TRUE(m.updatePanelBusy);
  EXPECT_EQ(m.status, "Checking updates…");
  EXPECT_EQ(press("a"), Labels{});  // refused while the check runs
  // Busy and updatePanelBusy each have to be clear before an action may start. Clearing the first
  // alone leaves the second to refuse the key.
  m.busy = false;
  EXPECT_EQ(press("r"), Labels{});  // the panel's own action still runs
  m.updatePanelBusy = false;
  EXPECT_EQ(press("a"), Labels{"updateApply"});
  EXPECT_EQ(m.status, "Applying update…");
  // Both marks are cleared again so that the apply just started does not refuse the next press.
  // That press then shows "r" starting the same check as "c".
  m.busy = m.updatePanelBusy = false;
  EXPECT_EQ(press("r"), Labels{"updateCheck"});
  press("x");
  EXPECT_EQ(m.mode, modeUpdatePanel);
  press("q");
  EXPECT_EQ(m.mode, modeMain);
  // The "q" above has already left the panel, so the mode is put back to let "esc" be seen closing
  // it.
  m.mode = modeUpdatePanel;
  press("esc");
  EXPECT_EQ(m.mode, modeMain);
}

TEST_F(UpdatePanelTest, OpeningStartsTheActionUnlessBusy) {
  struct Case {
    const char* action;
    bool busy;
    std::string report;
    Labels commands;
    std::string status;
  };
  // The action is matched without regard to case or surrounding blanks, as " APPLY " shows. An
  // action asked for while busy still opens the panel but starts nothing and leaves the status at
  // "before". An empty action starts nothing either, but sets a status of its own.
  const Case cases[] = {
      {"check", false, "", {"updateCheck"}, "Checking updates…"},
      {" APPLY ", false, "", {"updateApply"}, "Applying update…"},
      {"check", true, "", {}, "before"},
      {"", false, "", {}, "Version panel open · press c to check updates"},
      {"", true, "Update check", {}, "Version / update panel"},
  };
  for (const Case& c : cases) {
    m.mode = modeMain;
    m.busy = c.busy;
    // Leftovers of an earlier use: opening must reset the offset to 0 and set updatePanelBusy
    // anew, true only if a command was started.
    m.updatePanelBusy = true;
    m.updatePanelOffset = 4;
    m.updatePanelReport = c.report;
    m.status = "before";
    EXPECT_EQ(labels(openUpdatePanel(m, c.action)), c.commands) << c.action;
    EXPECT_EQ(m.mode, modeUpdatePanel);
    EXPECT_EQ(m.updatePanelOffset, 0);
    EXPECT_EQ(m.updatePanelBusy, !c.commands.empty()) << c.action;
    EXPECT_EQ(m.status, c.status) << c.action;
  }
}

TEST_F(UpdatePanelTest, CheckResultStatuses) {
  struct Case {
    bool ok, available;
    std::optional<base::Error> err;
    const char* status;
  };
  // An outcome with neither an error nor OK gets a neutral text, so it is reported as neither a
  // failure nor up to date.
  const Case cases[] = {
      {false, false, base::Error("fetch channel latest: 500"), "Update check failed"},
      {true, true, std::nullopt, "Updates available"},
      {true, false, std::nullopt, "Up to date"},
      {false, false, std::nullopt, "Update check complete"},
  };
  for (const Case& c : cases) {
    updateCheckResultMsg msg;
    msg.report = "Update check\n  report";
    msg.result.OK = c.ok;
    msg.result.UpdateAvailable = c.available;
    msg.err = c.err;
    // Set to values the handler has to change, otherwise the checks below would pass without it
    // doing anything.
    m.updatePanelBusy = true;
    m.updatePanelOffset = 3;
    applyUpdateCheckResult(m, msg);
    EXPECT_EQ(m.status, c.status);
    EXPECT_FALSE(m.updatePanelBusy);
    EXPECT_EQ(m.updatePanelOffset, 0);
    EXPECT_EQ(m.updatePanelReport, "Update check\n  report");
    // Expected after the failed check as well: the result is held, and its OK flag tells whether
    // it can be used.
    EXPECT_TRUE(m.updateHasResult);
    EXPECT_EQ(m.updateLastResult.UpdateAvailable, c.available);
  }
}

TEST_F(UpdatePanelTest, ApplyResultStatuses) {
  struct Case {
    bool ok, restart;
    std::string report;
    std::optional<base::Error> err;
    const char* status;
  };
  // The error decides first, whatever the restart flag says. Next comes the report's text, where a
  // step marked FAILED turns an OK result into a failure. The restart wording is reached only by
  // an OK result that passes both.
  const Case cases[] = {
      {false, true, "Update apply\n  error", base::Error("signal: killed"), "Update apply failed"},
      {true, true, "Update apply\n  output: step FAILED", std::nullopt, "Update apply failed"},
      {true, true, "Update apply\n  ok", std::nullopt, "Update applied · restart required"},
      {true, false, "Update apply\n  ok", std::nullopt, "Update applied"},
      {false, false, "Update apply", std::nullopt, "Update apply finished"},
  };
  for (const Case& c : cases) {
    updateApplyResultMsg msg;
    msg.report = c.report;
    msg.result.OK = c.ok;
    msg.result.RestartRequired = c.restart;
    msg.err = c.err;
    applyUpdateApplyResult(m, msg);
    EXPECT_EQ(m.status, c.status) << c.report;
    EXPECT_EQ(m.updatePanelApply, c.report);
  }
}

TEST_F(UpdatePanelTest, AResultOpensThePanelOnlyFromTheMainScreen) {
  updateCheckResultMsg checked;
  checked.report = "Update check\n  status: up to date";
  checked.result.OK = true;
  // Claimed by hand, as the check key would do, so that Update can be seen to release it.
  claimBusy(m, busyAction::updateCheck);
  // With another panel open, the result is stored and named in the status, but the screen stays
  // with what the user was doing.
  m.mode = modeModel;
  m.Update(checked);
  EXPECT_FALSE(m.busy);
  EXPECT_EQ(m.mode, modeModel);
  EXPECT_EQ(m.status, "Up to date");
  EXPECT_EQ(m.updatePanelReport, checked.report);

  m.mode = modeMain;
  m.Update(checked);
  EXPECT_EQ(m.mode, modeUpdatePanel);

  updateApplyResultMsg applied;
  // A report of blanks alone counts as empty, so the main screen stays. The same message with real
  // text then opens the panel.
  applied.report = "   ";
  m.mode = modeMain;
  m.Update(applied);
  EXPECT_EQ(m.mode, modeMain);  // nothing to show
  applied.report = "Update apply\n  done";
  m.Update(applied);
  EXPECT_EQ(m.mode, modeUpdatePanel);
}

}  // namespace
}  // namespace ozmira::tui
