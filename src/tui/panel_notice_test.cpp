// What a panel's own keys and the answers to the actions they start set on
// the status line, drawn inside the open panel: the panels cover the
// status line, so each panel's subtitle row shows the text, red after "✗"
// when it reads as a failure, and its own subtitle again once the panel
// handles its next key.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "term/key.h"
#include "term/mouse.h"
#include "text/cellgrid.h"
#include "text/color.h"
#include "text/sgr.h"
#include "tui/catalog/catalog_requests.h"
#include "tui/catalog/catalog_test_support.h"
#include "tui/catalog/provider_form.h"
#include "tui/catalog/provider_panel.h"
#include "tui/catalog/runtime_panel.h"
#include "tui/catalog/runtime_switch.h"
#include "tui/catalog/runtime_test_support.h"
#include "tui/catalog/update_panel.h"
#include "tui/config/context_panel.h"
#include "tui/config/context_requests.h"
#include "tui/config/extension_panels.h"
#include "tui/config/extension_requests.h"
#include "tui/config/extension_test_support.h"
#include "tui/config/memory_rows.h"
#include "tui/config/settings_requests.h"
#include "tui/config/settings_rows.h"
#include "tui/config/settings_test_support.h"
#include "tui/kit/palette.h"
#include "tui/kit/panel_frame.h"
#include "tui/modal_view.h"
#include "tui/state/model_test_support.h"
#include "tui/state/result_messages.h"

namespace ozmira::tui {
namespace {

using testing_extensions::application;
using testing_extensions::plugin;
using testing_extensions::skill;

// The subtitle row of the open panel's frame as drawn: its text (trailing
// blanks dropped) and the colour it starts in.
struct subtitleRow {
  std::string text;
  text::SgrColor colour;
};

// Reads the row back from the rendered screen instead of from the model's notice, so a text that
// is stored but never drawn fails the test.
subtitleRow subtitleOf(const Model& m) {
  const std::string screen = modalView(m);
  // The drawn frame can be taller than the planned rectangle and start higher, so the row is
  // counted from where the frame really is.
  const modalRect frame = drawnModalFrame(screen, panelRect(m));
  const text::CellGrid grid = text::decodeCells(screen);
  const int row = frame.top + 3;
  std::string line;
  // Skips three columns at either side of the frame. For a frame 100 wide at column 10 this reads
  // columns 13 to 106.
  for (int col = frame.left + 3; col < frame.left + frame.width - 3; ++col) line += grid.at(row, col).glyph;
  // On an all-blank row find_last_not_of returns npos, and adding 1 wraps it to 0, so the whole
  // line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  // The colour comes from the first cell of the text alone, which is the "✗" when a failure is
  // shown.
  return {line, grid.at(row, frame.left + 3).foreground};
}

term::Msg key(const char* name) { return term::makeKey(name); }

// Something the user does or the runtime answers, and what the subtitle
// row shows afterwards: the panel's own subtitle when `shown` is empty.
struct step {
  // Names the step in a failing check's trace.
  std::string what;
  // Delivered in order with no check in between, so only the row left after the last one is
  // compared.
  std::vector<term::Msg> msgs;
  // When set, this must also be the exact text of the status line, without the "✗" that the
  // drawing adds.
  std::string shown;
  // Read only when `shown` is set; play leaves the step before it looks at the colour otherwise.
  bool failure = false;
};

// The parentheses matter: with braces, the count and the key could be taken as a list of two
// messages.
std::vector<term::Msg> keys(const char* name, int times) { return std::vector<term::Msg>(times, key(name)); }

// Plays a panel's keys and answers through Model::Update and compares what is drawn after each
// step. The commands Update returns are dropped, so no request is carried out, and each answer is
// a message the test builds by hand.
class PanelNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The row's colour is compared with the palette's exact value, which a profile with fewer
    // colours would not reproduce.
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    m.Update(term::WindowSizeMsg{120, 40});
  }

  // Runs the steps in the panel `open` opened, checking the subtitle row
  // after each.
  void play(const std::function<void(Model&)>& open, const std::vector<step>& steps) {
    // The panel's own subtitle is taken right after opening, before any step, and serves as the
    // expected text of each step whose `shown` is empty.
    open(m);
    const subtitleRow own = subtitleOf(m);
    // Without this, a panel that drew no subtitle would match every step that expects its own one.
    ASSERT_FALSE(own.text.empty());
    for (const step& s : steps) {
      SCOPED_TRACE(s.what);
      for (const term::Msg& msg : s.msgs) m.Update(msg);
      const subtitleRow row = subtitleOf(m);
      // The status line is not checked here: a key can clear the notice from the row while the
      // older text stays in the status.
      if (s.shown.empty()) {
        EXPECT_EQ(row.text, own.text);
        continue;
      }
      EXPECT_EQ(m.status, s.shown);
      EXPECT_EQ(row.text, s.failure ? "✗ " + s.shown : s.shown);
      EXPECT_EQ(row.colour, text::SgrColor::of(s.failure ? colorRed : colorMuted));
    }
  }

  // The transport the model was built with, which the answers carry as their source.
  const std::shared_ptr<client::Transport>& t() const { return peer.transport(); }
  base::Error err(const char* text) const { return base::Error(text); }

  // Members are built in this order and destroyed in reverse: the temporary home and the peer
  // exist before the model, whose initializer needs the peer, and outlast it.
  testing_runtime::TemporaryHome home;
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(PanelNoticeTest, ARuntimeTestShowsItsProgressAndItsAnswerInTheRuntimePanel) {
  runtimeHealthResultMsg healthy;
  healthy.name = "local";
  healthy.status = "Runtime local healthy · http://127.0.0.1:8000 · healthy";
  healthy.source = t();
  // The copy keeps the healthy status text, so the failed step also shows that an error takes
  // precedence over it: the row reads "Runtime check failed:" and the error's words.
  runtimeHealthResultMsg refused = healthy;
  refused.err = err("connection refused (http://127.0.0.1:8000)");
  play([](Model& m) { openRuntimePanel(m); },
       {
           {"t", {key("t")}, "Testing runtime local..."},
           {"the check's answer", {healthy}, "Runtime local healthy · http://127.0.0.1:8000 · healthy"},
           {"the next key", {key("j")}, ""},
           {"t again", {key("t")}, "Testing runtime local..."},
           {"a failed check", {refused}, "Runtime check failed: connection refused (http://127.0.0.1:8000)", true},
       });
}

TEST_F(PanelNoticeTest, PluginActionsAndRefreshesShowInThePluginsPanel) {
  // The same message is played three times with different results. As the answer to the load that
  // opening starts, it leaves the subtitle alone; after "r" or after an action's answer, it shows
  // the count of installed plugins.
  const pluginsResultMsg listed{{plugin("git", true)}, std::nullopt, t()};
  play(
      [](Model& m) {
        // The list is filled before opening, so "R" has a selected plugin to reload although no
        // answer has arrived yet.
        m.plugins = {plugin("git", true)};
        (void)openPlugins(m);
      },
      {
          {"the list the opening asked for", {listed}, ""},
          {"r", {key("r")}, "Refreshing plugins..."},
          {"the list", {listed}, "Plugins · 1 installed"},
          {"R", {key("R")}, "Reload plugin git..."},
          {"the action's answer", {pluginActionResultMsg{{"reloaded", "git"}, std::nullopt, t()}},
           "Plugin reloaded · git"},
          {"the reload after it", {listed}, "Plugins · 1 installed"},
          {"R again", {key("R")}, "Reload plugin git..."},
          {"a refused action", {pluginActionResultMsg{{}, err("plugin is locked"), t()}},
           "Plugin action failed: plugin is locked", true},
      });
}

TEST_F(PanelNoticeTest, SkillAndApplicationActionsShowInTheirPanels) {
  protocol::SkillActionResult activated;
  activated.Status = "activated";
  activated.Name = "review";
  play(
      [](Model& m) {
        m.skills = {skill("review", false)};
        (void)openSkills(m);
      },
      {
          {"a", {key("a")}, "Activate skill review..."},
          {"the answer", {skillActionResultMsg{activated, std::nullopt, t()}}, "Skill activated · review"},
          {"the reload", {skillsResultMsg{{skill("review", true)}, std::nullopt, t()}}, "Skills · 1 available"},
          {"the next key", {key("j")}, ""},
      });
  // The second half starts from a closed panel: the mode is set directly, and one Update then runs
  // while no panel is open.
  m.mode = modeMain;
  m.Update(term::WindowSizeMsg{120, 40});
  play(
      [](Model& m) {
        // The application has no instances, so "c" gets its text at once, with no answer to wait
        // for, while "o" shows progress first.
        m.applications = {application("calc")};
        openApps(m);
      },
      {
          {"c without instances", {key("c")}, "No open instances for calc"},
          {"o", {key("o")}, "Opening application calc..."},
          {"the answer", {applicationActionResultMsg{"Opened calc-1", std::nullopt, t()}}, "Opened calc-1"},
          {"o again", {key("o")}, "Opening application calc..."},
          {"a failed open", {applicationActionResultMsg{"", err("no runtime"), t()}},
           "Application action failed: no runtime", true},
      });
}

// A command typed on the main screen that opens a panel and starts one of
// its actions there is the panel's own: its progress and its answer show.
// One that only opens the panel leaves the loaded list's count to the
// status line.
TEST_F(PanelNoticeTest, AnInstallTypedOnTheMainScreenShowsInTheApplicationsPanel) {
  // Sends the command the way a user does, through the input line and Enter, so the panel is
  // opened by the very key that starts the action.
  const auto typed = [this](const char* command) {
    m.input.setValue(command);
    m.Update(key("enter"));
  };
  // When Enter is pressed the main screen is still showing, yet the progress text must count as
  // the panel's, which is open once the command has run.
  typed("/apps install /opt/calc");
  ASSERT_EQ(m.mode, modeApps);
  EXPECT_EQ(subtitleOf(m).text, "Installing application...");
  m.Update(applicationActionResultMsg{"Installed application calc", std::nullopt, t()});
  EXPECT_EQ(subtitleOf(m).text, "Installed application calc");
  // Back to the main screen, or the next Enter would go to the panel instead of the input line.
  m.Update(key("esc"));

  typed("/apps install /opt/none");
  m.Update(applicationActionResultMsg{"", err("no application manifest at /opt/none"), t()});
  EXPECT_EQ(subtitleOf(m).text, "✗ Application action failed: no application manifest at /opt/none");
  m.Update(key("esc"));

  typed("/plugins");
  ASSERT_EQ(m.mode, modePlugins);
  // The status line and the row differ here: the list was asked for by opening the panel, so its
  // count is not a notice.
  m.Update(pluginsResultMsg{{plugin("git", true)}, std::nullopt, t()});
  EXPECT_EQ(m.status, "Plugins · 1 installed");
  EXPECT_EQ(subtitleOf(m).text, "Enable, disable, or reload installed plugins");
}

// The form stays open on a refusal, and a second Enter refuses again with
// the same words: both show, so the form never looks as if it ignored the
// key.
TEST_F(PanelNoticeTest, TheProviderFormShowsWhyItRefusesToSave) {
  // Seven Enters are enough to walk the empty form and try to save. They form one step, so the
  // fields passed on the way are not checked. The second refusal repeats the same words, which
  // must show again although the key in between clears the notice.
  play(
      [](Model& m) {
        openProviderManager(m);
        openProviderForm(m, std::nullopt);
      },
       {
           {"Enter through the empty form", keys("enter", 7), "Provider name and API base are required"},
           {"Enter again", {key("enter")}, "Provider name and API base are required"},
           {"a key that moves on", {key("shift+tab")}, ""},
       });
}

TEST_F(PanelNoticeTest, AProviderEditShowsItsAnswerInThePanelTheFormReturnsTo) {
  // Base and protocol are filled in because the later steps only press Enter: they keep each value
  // as it is, and an empty base would be refused instead of saved.
  protocol::Provider acme = testing_catalog::provider(5, "Acme");
  acme.APIBase = "https://api.acme.test/v1";
  acme.Protocol = "openai";
  play(
      [&](Model& m) {
        m.providers = {acme};
        openProviderManager(m);
      },
      {
          {"s", {key("s")}, "Syncing models from Acme..."},
          {"the sync's answer",
           {providerSyncResultMsg{5, {testing_catalog::model(1, 5), testing_catalog::model(2, 5)}, std::nullopt, t()}},
           "Models synced · 2 available"},
          {"the reload after it, which sets no text", {catalogResultMsg{{}, {}, {acme}, {}, std::nullopt, t()}},
           "Models synced · 2 available"},
          {"e, then Enter through the form", {key("e"), key("enter"), key("enter"), key("enter"), key("enter"),
                                               key("enter")},
           "Saving provider..."},
          {"a failed save", {providerUpdateResultMsg{{}, err("upstream rejected the key"), t()}},
           "Provider update failed: upstream rejected the key", true},
          {"Enter again", {key("enter")}, "Saving provider..."},
          {"the answer, back in the panel", {providerUpdateResultMsg{acme, std::nullopt, t()}},
           "Provider updated · Acme"},
      });
  // The last answer arrives in the form and closes it. Its text still shows because
  // providerUpdateResultMsg is listed for both modeProvider and modeProviderForm, so the change of
  // mode does not disown it.
  EXPECT_EQ(m.mode, modeProvider);
}

TEST_F(PanelNoticeTest, TheModelRoutesPanelShowsItsRefresh) {
  play(
      [](Model& m) {
        // The mode is set directly below, so no load is under way and the catalog answer can only
        // belong to "r".
        m.providers = {testing_catalog::provider(5, "Acme")};
        m.models = {testing_catalog::model(1, 5, "alpha")};
        m.mode = modeModel;
      },
      {
          {"r", {key("r")}, "Refreshing model catalog..."},
          {"a failed load", {catalogResultMsg{{}, {}, {}, {}, err("gone"), t()}}, "Provider catalog failed: gone",
           true},
          {"the next key", {key("h")}, ""},
      });
}

TEST_F(PanelNoticeTest, SettingsSavesAndTheTokenCopyShowInTheSettingsPanel) {
  play(
      [](Model& m) {
        m.settingsModules = testing_settings::settingsSchema();
        // Opening at this setting puts the selection on it, so the first Enter saves it without
        // any moves.
        openSettings(m, "general.stream");
      },
      {
          {"Enter on a switch", {key("enter")}, "Saving general.stream..."},
          {"the answer", {settingUpdateResultMsg{"general.stream", base::json::Value(false), std::nullopt, t()}},
           "Saved · general.stream applies immediately"},
          {"the schema it reloads, which sets no text",
           {settingsSchemaResultMsg{testing_settings::settingsSchema(), std::nullopt, t()}},
           "Saved · general.stream applies immediately"},
          {"Enter again", {key("enter")}, "Saving general.stream..."},
          {"a failed save", {settingUpdateResultMsg{"general.stream", base::json::Value(true), err("read-only"), t()}},
           "Save failed: read-only", true},
      });
  m.mode = modeMain;
  // The token's keys are played with no settings loaded, which shows that they do not depend on
  // the schema.
  m.settingsModules.clear();
  m.Update(term::WindowSizeMsg{120, 40});
  // Built by hand, so the test never touches the host's clipboard. The second field is empty on
  // failure and names the tool that took the text on success.
  const clipboardWriteResultMsg unavailable{"API auth token", "", err("clipboard unavailable: wl-copy: not found")};
  play(
      [](Model& m) {
        // With a token revealed, "c" has something to copy. The key sets no progress text, so the
        // row returns to the panel's own subtitle until the answer comes; that is why the same
        // failure can be seen to appear a second time.
        m.authTokenRevealed = "tok-1";
        openSettings(m, "");
      },
      {
          {"c", {key("c")}, ""},
          {"no clipboard", {unavailable}, "Copy failed: clipboard unavailable: wl-copy: not found", true},
          {"c again", {key("c")}, ""},
          {"no clipboard again", {unavailable}, "Copy failed: clipboard unavailable: wl-copy: not found", true},
          {"c once more", {key("c")}, ""},
          {"a clipboard", {clipboardWriteResultMsg{"API auth token", "wl-copy", std::nullopt}},
           "Copied API auth token · wl-copy"},
          {"g", {key("g")}, "Regenerate API auth token? g/enter confirms · esc cancels"},
          {"esc", {key("esc")}, "Regenerate cancelled"},
      });
}

TEST_F(PanelNoticeTest, MemoryAndProjectContextRefreshesShowInTheirPanels) {
  // The schema's arrival writes no text, so "Refreshing memory settings..." stays on the row after
  // the load has ended, and the next key is what removes it. A failed load does write one and
  // replaces it.
  play(
      [](Model& m) {
        m.settingsModules = testing_settings::settingsSchema();
        openMemory(m);
      },
      {
          {"r", {key("r")}, "Refreshing memory settings..."},
          {"the schema, which sets no text",
           {settingsSchemaResultMsg{testing_settings::settingsSchema(), std::nullopt, t()}},
           "Refreshing memory settings..."},
          {"the next key", {key("j")}, ""},
          {"r again", {key("r")}, "Refreshing memory settings..."},
          {"a failed load", {settingsSchemaResultMsg{{}, err("gone"), t()}}, "Settings load failed: gone", true},
      });
  m.mode = modeMain;
  m.Update(term::WindowSizeMsg{120, 40});
  // An identical answer is silent after opening and reads "Project context refreshed" after "r":
  // what was asked decides, not the message.
  play([](Model& m) { (void)openWorkspaceContext(m); },
       {
           {"the context the opening asked for", {workspaceContextResultMsg{{}, std::nullopt, t()}}, ""},
           {"r", {key("r")}, "Refreshing project context..."},
           {"the answer", {workspaceContextResultMsg{{}, std::nullopt, t()}}, "Project context refreshed"},
           {"r again", {key("r")}, "Refreshing project context..."},
           {"a failed refresh", {workspaceContextResultMsg{{}, err("gone"), t()}},
            "Project context refresh failed: gone", true},
       });
}

// The panel's subtitle says an update is available; what "a" started and
// what it ended in take its place.
TEST_F(PanelNoticeTest, AnApplyReplacesTheVersionPanelsSubtitleWithItsProgressAndItsAnswer) {
  updateApplyResultMsg applied;
  applied.report = "installer done";
  applied.result.OK = true;
  // This flag is what the words "restart required" in the expected text report.
  applied.result.RestartRequired = true;
  updateApplyResultMsg broken;
  broken.report = "installer stopped";
  // The error's own words do not reach the row: it reads just "Update apply failed", unlike the
  // other panels' failures, which quote the error.
  broken.err = err("exit status 3");
  updateCheckResultMsg checked;
  checked.result.OK = true;
  checked.result.UpdateAvailable = true;
  play(
      [](Model& m) {
        // A finished check that found an update is put in place first, so "a" has something to
        // apply as soon as the panel opens.
        m.updateHasResult = true;
        m.updateLastResult.UpdateAvailable = true;
        (void)openUpdatePanel(m, "");
      },
      {
          {"a", {key("a")}, "Applying update…"},
          {"the apply's answer", {applied}, "Update applied · restart required"},
          {"a again", {key("a")}, "Applying update…"},
          {"a failed apply", {broken}, "Update apply failed", true},
          {"c", {key("c")}, "Checking updates…"},
          {"the check's answer", {checked}, "Updates available"},
      });
}

TEST_F(PanelNoticeTest, TheShutdownPanelShowsItsRequest) {
  // The refusal must leave the panel open, since the row is read from its frame after each step.
  play([](Model& m) { m.mode = modeShutdown; },
       {
           {"y", {key("y")}, "Requesting Ozmira shutdown..."},
           {"a refusal", {shutdownResultMsg{err("not allowed"), t()}}, "Shutdown failed: not allowed", true},
       });
}

// A click on a row acts as Enter does; the release that follows it, like
// any release or drag, changes nothing.
TEST_F(PanelNoticeTest, AClickThatActsShowsItsTextAndItsReleaseKeepsIt) {
  // The plugin is enabled, so acting on its row asks to disable it, which gives the expected text
  // below.
  m.plugins = {plugin("git", true)};
  (void)openPlugins(m);
  // The 100 × 26 panel of a 120 × 40 screen sits at (10, 7); its first
  // entry is on body row 2, screen row 14.
  term::MouseMsg press{.x = 20, .y = 14, .action = term::MouseAction::Press, .button = term::MouseButton::Left};
  m.Update(press);
  EXPECT_EQ(subtitleOf(m).text, "Disable plugin git...");
  term::MouseMsg release = press;
  // Only the action differs from the press. isPanelInput rejects a release, so it does not count
  // as the panel's next input and the text stays.
  release.action = term::MouseAction::Release;
  m.Update(release);
  EXPECT_EQ(subtitleOf(m).text, "Disable plugin git...");
  term::MouseMsg wheel = press;
  // A wheel notch is a press of another button and does count as input. With a single plugin there
  // is no other row to go to, yet the notice is cleared.
  wheel.button = term::MouseButton::WheelDown;
  m.Update(wheel);
  EXPECT_EQ(subtitleOf(m).text, "Enable, disable, or reload installed plugins");
}

// Only the open panel's own keys and the answers to what they started
// reach its subtitle row: an answer to another panel's action, one to an
// action the panel no longer waits for, and keys of the main screen stay
// on the status line.
TEST_F(PanelNoticeTest, WhatThePanelDidNotAskForStaysOnTheStatusLine) {
  // Written out instead of read from the screen, so the checks do not depend on a first drawing.
  const std::string own = "Enable, disable, or reload installed plugins";
  m.plugins = {plugin("git", true)};
  (void)openPlugins(m);
  m.Update(key("r"));
  ASSERT_EQ(subtitleOf(m).text, "Refreshing plugins...");
  // panelsAnswered lists this message for the settings and memory panels only. It overwrites the
  // status, so the refresh text is no longer the latest and the row falls back to the panel's own
  // subtitle.
  m.Update(settingUpdateResultMsg{"general.stream", base::json::Value(true), std::nullopt, t()});
  EXPECT_EQ(m.status, "Saved · general.stream applies immediately");
  EXPECT_EQ(subtitleOf(m).text, own);

  // Closing drops the wait for the "r" above. The list that arrives next answers the second
  // opening, so its count goes to the status line alone.
  m.Update(key("esc"));
  (void)openPlugins(m);
  m.Update(pluginsResultMsg{{plugin("git", true)}, std::nullopt, t()});
  EXPECT_EQ(m.status, "Plugins · 1 installed");
  EXPECT_EQ(subtitleOf(m).text, own);
}

}  // namespace
}  // namespace ozmira::tui
