// The failure of a panel's own action, drawn inside the open panel: every
// panel whose action can fail shows it on its frame's subtitle row, red
// after "✗", and the status line gets it as before.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "term/key.h"
#include "text/cellgrid.h"
#include "text/color.h"
#include "text/sgr.h"
#include "tui/catalog/catalog_requests.h"
#include "tui/catalog/runtime_switch.h"
#include "tui/catalog/runtime_test_support.h"
#include "tui/config/auth_token_requests.h"
#include "tui/config/context_requests.h"
#include "tui/config/extension_requests.h"
#include "tui/config/settings_requests.h"
#include "tui/kit/palette.h"
#include "tui/kit/panel_frame.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/modal_view.h"
#include "tui/state/model_test_support.h"
#include "tui/state/panel_notice.h"
#include "tui/state/result_messages.h"
#include "tui/update.h"

namespace ozmira::tui {
namespace {

using testing_cells::cellOf;
using testing_cells::rowOf;

class PanelFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    m.Update(term::WindowSizeMsg{120, 40});
  }

  // The row of the open panel's subtitle, as its frame is drawn.
  int subtitleRow() const { return drawnModalFrame(modalView(m), panelRect(m)).top + 3; }

  testing_runtime::TemporaryHome home;
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(PanelFailureTest, EveryPanelShowsItsOwnActionsFailureOnItsSubtitleRow) {
  const auto t = peer.transport();
  const base::Error err("broken pipe");
  runtimeHealthResultMsg health;
  health.err = err;
  runtimeSwitchResultMsg runtimeSwitch;
  runtimeSwitch.err = err;
  runtimeSwitch.source = t;
  health.source = t;
  struct Case {
    tui::mode mode;
    term::Msg msg;
    std::string failure;
  };
  const Case cases[] = {
      {modeModel, modelSelectResultMsg{{}, err, t}, "Model selection failed: broken pipe"},
      {modeModel, catalogResultMsg{{}, {}, {}, {}, err, t}, "Provider catalog failed: broken pipe"},
      {modeProvider, providerSyncResultMsg{1, {}, err, t}, "Model sync failed: broken pipe"},
      {modeProvider, providerUpdateResultMsg{{}, err, t}, "Provider update failed: broken pipe"},
      {modeProvider, providerAddResultMsg{{}, err, t}, "Provider setup failed: broken pipe"},
      {modeRuntime, health, "Runtime check failed: broken pipe"},
      {modeRuntime, runtimeSwitch, "Runtime switch failed: broken pipe"},
      {modeSettings, settingUpdateResultMsg{"general.x", nullptr, err, t}, "Save failed: broken pipe"},
      {modeSettings, settingsSchemaResultMsg{{}, err, t}, "Settings load failed: broken pipe"},
      {modeSettings, authTokenRegenerateResultMsg{{}, err, t}, "API auth regenerate failed: broken pipe"},
      {modeSettings, authTokenStatusResultMsg{{}, err, t, authTokenStatusAsked::byUser},
       "API auth status failed: broken pipe"},
      {modeMemory, settingUpdateResultMsg{"memory.x", nullptr, err, t}, "Save failed: broken pipe"},
      {modeWorkspaceContext, workspaceContextResultMsg{{}, err, t}, "Project context refresh failed: broken pipe"},
      {modePlugins, pluginActionResultMsg{{}, err, t}, "Plugin action failed: broken pipe"},
      {modePlugins, pluginsResultMsg{{}, err, t}, "Plugins load failed: broken pipe"},
      {modeSkills, skillActionResultMsg{{}, err, t}, "Skill action failed: broken pipe"},
      {modeApps, applicationActionResultMsg{"", err, t}, "Application action failed: broken pipe"},
      {modeShutdown, shutdownResultMsg{err, t}, "Shutdown failed: broken pipe"},
      {modeUpdatePanel, updateCheckResultMsg{"", {}, err}, "Update check failed"},
      {modeResume, resumeResultMsg{{}, err, t}, "Resume failed: broken pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure + " in mode " + std::to_string(c.mode));
    m.mode = c.mode;
    m.Update(c.msg);
    ASSERT_EQ(m.mode, c.mode);
    EXPECT_EQ(m.status, c.failure);
    const text::CellGrid grid = text::decodeCells(modalView(m));
    EXPECT_EQ(rowOf(grid, c.failure), subtitleRow()) << grid.text(subtitleRow());
    EXPECT_EQ(cellOf(grid, c.failure).foreground, text::SgrColor::of(colorRed));
    EXPECT_NE(grid.text(subtitleRow()).find("✗ " + c.failure), std::string::npos) << grid.text(subtitleRow());
    m.status.clear();  // the next case starts from a clean state line
    m.mode = modeMain;
    m.Update(term::WindowSizeMsg{120, 40});
  }
}

// The failure stays while the panel is open, handles no key and the
// status still holds it: the next key, a retry or any later text replaces
// it, and another panel, or the same one opened again, starts clean.
TEST_F(PanelFailureTest, TheFailureLastsUntilThePanelsNextKeyWhileItIsTheLatestText) {
  const auto t = peer.transport();
  const base::Error err("no such model");
  const std::string failure = "Model selection failed: no such model";
  const struct {
    const char* name;
    std::function<void(Model&)> then;
    bool shown;
  } cases[] = {
      {"a resize", [](Model& m) { m.Update(term::WindowSizeMsg{100, 30}); }, true},
      {"a key that changes nothing else", [](Model& m) { m.Update(term::makeKey("x")); }, false},
      {"a new status", [](Model& m) { m.status = "Saving..."; }, false},
      {"closed and opened again",
       [](Model& m) {
         m.Update(term::makeKey("esc"));
         m.mode = modeModel;
       },
       false},
      {"another panel",
       [](Model& m) {
         m.mode = modeProvider;
         m.Update(term::WindowSizeMsg{120, 40});
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m.mode = modeModel;
    m.Update(modelSelectResultMsg{{}, err, t});
    ASSERT_EQ(openPanelNotice(m), failure);
    c.then(m);
    EXPECT_EQ(openPanelNotice(m).empty(), !c.shown);
    EXPECT_EQ(rowOf(text::decodeCells(modalView(m)), failure) >= 0, c.shown);
    m.mode = modeMain;
    m.status.clear();
    m.Update(term::WindowSizeMsg{120, 40});
  }
}

// A failure of another concern, or one that lands while no owning panel is
// open, stays on the status line only.
TEST_F(PanelFailureTest, AFailureOfAnotherPanelsActionIsNotShownInTheOpenOne) {
  const auto t = peer.transport();
  m.mode = modeSettings;
  m.Update(modelSelectResultMsg{{}, base::Error("gone"), t});
  EXPECT_EQ(m.status, "Model selection failed: gone");
  EXPECT_EQ(openPanelNotice(m), "");
  EXPECT_EQ(rowOf(text::decodeCells(modalView(m)), "Model selection failed"), -1);

  m.mode = modeMain;
  m.Update(shutdownResultMsg{base::Error("gone"), t});
  EXPECT_EQ(m.notice.text, "");
}

}  // namespace
}  // namespace ozmira::tui
