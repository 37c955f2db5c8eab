/*
 * Runs slash commands against a Model joined to a test peer and compares what each leaves behind:
 * the labels of the returned command, the mode, the status line and other fields. SetUp gives the
 * model a window size, two sessions and three chains but puts no chain in view; tests that need
 * one call focus. Several tests run many texts on the same model, so they put back mode, status or
 * busy between runs.
 */
#include "tui/slash_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include <string>
#include <vector>

#include "base/json.h"
#include "base/temp_dir_for_tests.h"
#include "tui/shell/command_palette.h"
#include "tui/shell/conversation_focus.h"
#include "tui/shell/help_panel.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/conversation_test_support.h"
#include "tui/state/model_test_support.h"
#include "tui/state/node_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;

class SlashCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.Update(term::WindowSizeMsg{130, 40});
    m.sessions = {testing_conversation::session("s1", "c1", "Parser work"), testing_conversation::session("s2", "c3", "Docs")};
    m.chains = {testing_conversation::chain("c1", "s1"), testing_conversation::chain("c2", "s1", "c1"), testing_conversation::chain("c3", "s2")};
  }

  // Puts the chain in view with one node, which is stored before the refresh so that the viewport
  // already holds its text. The session is the first one whatever the chain.
  void focus(const std::string& chain) {
    setConversation(m, m.sessions[0], chain);
    m.nodes[chain] = {testing_node::node(chain, "n1", 1)};
    refreshViewport(m);
  }

  Labels run(std::string_view text) { return labels(handleCommand(m, text)); }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

// Every name and alias, with what it opens or says when nothing else is set
// up: the panel, the status line and the commands it starts.
TEST_F(SlashCommandsTest, EveryNameAndAlias) {
  struct Case {
    const char* text;
    // Qualified because the member takes the name mode inside the struct and hides the type.
    tui::mode mode;
    const char* status;
    Labels commands;
  };
  // With no chain in view, no node and no attachment, /stop, /copy and /attachments only set a
  // status. /update is not among the rows because it leaves busy set, which the loop forbids.
  const Case cases[] = {
      {"/quit", modeMain, "", {"quit"}},
      {"/exit", modeMain, "", {"quit"}},
      {"/resume", modeResume, "", {"loadChains"}},
      {"/chains", modeResume, "", {"loadChains"}},
      {"/model", modeModel, "", {"loadCatalog"}},
      {"/provider", modeProvider, "", {"loadCatalog"}},
      {"/providers", modeProvider, "", {"loadCatalog"}},
      {"/setting", modeSettings, "", {"loadSettings", "loadAuthTokenStatus"}},
      {"/settings", modeSettings, "", {"loadSettings", "loadAuthTokenStatus"}},
      {"/config", modeSettings, "", {"loadSettings", "loadAuthTokenStatus"}},
      {"/memory", modeMemory, "", {"loadSettings"}},
      {"/runtime", modeRuntime, "", {}},
      {"/runtimes", modeRuntime, "", {}},
      {"/plugins", modePlugins, "", {"loadPlugins"}},
      {"/plugin", modePlugins, "", {"loadPlugins"}},
      {"/skills", modeSkills, "", {"loadSkills"}},
      {"/skill", modeSkills, "", {"loadSkills"}},
      {"/apps", modeApps, "", {"loadApplications"}},
      {"/applications", modeApps, "", {"loadApplications"}},
      {"/app", modeApps, "", {"loadApplications"}},
      {"/new", modeMain, "New session · first message creates a child chain", {}},
      {"/clear", modeMain, "", {}},
      {"/attach", modeMain, "Usage · /attach <file path>", {}},
      {"/attachments", modeMain, "No pending attachments", {}},
      {"/activity", modeActivity, "", {}},
      {"/search", modeActivity, "", {}},
      {"/copy", modeMain, "Nothing available to copy", {}},
      {"/paste", modeMain, "Reading system clipboard...", {"clipboard"}},
      {"/detach", modeMain, "Attachments cleared", {}},
      {"/help", modeHelp, "", {}},
      {"/commands", modeHelp, "", {}},
      {"/version", modeUpdatePanel, "Version panel open · press c to check updates", {}},
      {"/context", modeWorkspaceContext, "Refreshing project context...", {"loadWorkspaceContext"}},
      {"/rules", modeWorkspaceContext, "Refreshing project context...", {"loadWorkspaceContext"}},
      {"/stop", modeMain, "No chain selected", {}},
      {"/shutdown", modeShutdown, "", {}},
      {"/", modeMain, "Unknown command · /help", {}},
      {"/hlep", modeMain, "Unknown command · /help", {}},
      {"help", modeMain, "Unknown command · /help", {}},
  };
  for (const Case& c : cases) {
    m.mode = modeMain;
    m.status.clear();
    m.busy = false;
    m.authTokenLoading = false;  // each opening asks for the token's status
    EXPECT_EQ(run(c.text), c.commands) << c.text;
    EXPECT_EQ(m.mode, c.mode) << c.text;
    EXPECT_EQ(m.status, c.status) << c.text;
    EXPECT_FALSE(m.busy) << c.text;
  }
}

// What the palette runs and the help panel lists is never unknown.
TEST_F(SlashCommandsTest, EveryPaletteAndHelpCommandIsKnown) {
  std::vector<std::string_view> names;
  // Both lists are read as they are, so a name added to either without a row in the command table
  // fails here.
  for (const slashCommandSpec& spec : slashCommandSpecs) names.push_back(spec.name);
  for (const helpCommand& row : helpCommandTable) names.push_back(row.command);
  for (std::string_view name : names) {
    m.status.clear();
    // The returned command is dropped; only the status matters, cleared before so that an older
    // message is not read.
    handleCommand(m, name);
    EXPECT_NE(m.status, "Unknown command · /help") << name;
  }
}

TEST_F(SlashCommandsTest, TheCommandWordInAnyCaseTheArgumentAsTyped) {
  EXPECT_EQ(run("/HeLp"), Labels{});
  EXPECT_EQ(m.mode, modeHelp);
  m.mode = modeMain;
  // A command without an argument ignores one.
  EXPECT_EQ(run("/SHUTDOWN now please"), Labels{});
  EXPECT_EQ(m.mode, modeShutdown);
  m.mode = modeMain;
  // U+3000 is a wide space: it ends the command word and is trimmed with the other blanks, so the
  // argument is "NOPE", still in capitals.
  EXPECT_EQ(run("/resume\u3000  NOPE  "), Labels{});
  EXPECT_EQ(m.status, "No session or chain matches NOPE");
}

TEST_F(SlashCommandsTest, ResumeWithAnArgumentResumesTheFirstMatch) {
  // A marker: the status has to stay as it was when a match is found.
  m.status = "kept";
  EXPECT_EQ(run("/resume C"), Labels{"resume"});  // c1 and c2 both begin with it: the first
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "kept");
  EXPECT_EQ(m.mode, modeMain);
}

TEST_F(SlashCommandsTest, ResumeWithoutAnArgumentOpensThePanelOnItsFirstRow) {
  // A row left from an earlier opening; the spaces after the word trim to an empty argument, so
  // the panel opens and starts again at 0.
  m.resumeIndex = 3;
  EXPECT_EQ(run("/resume   "), Labels{"loadChains"});
  EXPECT_EQ(m.mode, modeResume);
  EXPECT_EQ(m.resumeIndex, 0);
}

TEST_F(SlashCommandsTest, AppsInstallNeedsAPath) {
  struct Case {
    const char* text;
    tui::mode mode;
    const char* status;
    Labels commands;
    bool busy;
  };
  // The argument is trimmed before the install form is looked for, so "install" with blanks or a
  // tab after it becomes "install" and ends with the usage text. A tab parts word and path as a
  // space does.
  const Case cases[] = {
      {"/apps install", modeMain, "Usage · /apps install <path>", {}, false},
      {"/app install   ", modeMain, "Usage · /apps install <path>", {}, false},
      {"/applications install\t", modeMain, "Usage · /apps install <path>", {}, false},
      {"/apps install ./tool", modeApps, "Installing application...", {"installApplication"}, true},
      {"/apps install\t~/my app ", modeApps, "Installing application...", {"installApplication"}, true},
      {"/apps INSTALL ./tool", modeApps, "", {"loadApplications"}, false},  // only lower case is the install form
      {"/apps installer", modeApps, "", {"loadApplications"}, false},
  };
  for (const Case& c : cases) {
    m.mode = modeMain;
    m.status.clear();
    m.busy = false;
    EXPECT_EQ(run(c.text), c.commands) << c.text;
    EXPECT_EQ(m.mode, c.mode) << c.text;
    EXPECT_EQ(m.status, c.status) << c.text;
    EXPECT_EQ(m.busy, c.busy) << c.text;
  }
  // Not refused while busy; the panel opens on its loading text.
  m.mode = modeMain;
  m.busy = true;
  EXPECT_EQ(run("/apps install /opt/app"), Labels{"installApplication"});
  EXPECT_EQ(m.mode, modeApps);
  EXPECT_TRUE(m.appsLoading);
}

TEST_F(SlashCommandsTest, TheInstallSendsThePathAsTyped) {
  term::Cmd cmd = handleCommand(m, "/apps install  ../tools/my app\t");
  // The command runs on its own thread because this one plays the peer: it reads the request, then
  // sends the answer the command is waiting for.
  auto running = std::async(std::launch::async, [&cmd] { return cmd.run(); });
  auto request = base::json::parse(peer.readLine());
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ((*request)["method"], "applications.install");
  EXPECT_EQ((*request)["params"].dump(), R"({"path":"../tools/my app"})");
  peer.send(R"({"id":")" + (*request)["id"].get<std::string>() + R"(","result":{"id":"my-app"}})");
  running.get();
}

TEST_F(SlashCommandsTest, UpdateTakesOneActionWord) {
  struct Case {
    const char* text;
    Labels commands;
    std::string status;
  };
  // "status" works as check and "upgrade" as apply, "APPLY" shows that case is ignored, and no
  // word at all means check.
  const Case cases[] = {
      {"/update", {"updateCheck"}, "Checking updates…"},
      {"/update check", {"updateCheck"}, "Checking updates…"},
      {"/update status", {"updateCheck"}, "Checking updates…"},
      {"/update APPLY", {"updateApply"}, "Applying update…"},
      {"/update upgrade", {"updateApply"}, "Applying update…"},
  };
  for (const Case& c : cases) {
    m.mode = modeMain;
    m.busy = false;
    // Emptied so that the version text found below must come from this run.
    m.updatePanelVersion.clear();
    EXPECT_EQ(run(c.text), c.commands) << c.text;
    EXPECT_EQ(m.mode, modeUpdatePanel) << c.text;
    EXPECT_EQ(m.status, c.status) << c.text;
    EXPECT_TRUE(m.busy) << c.text;
    EXPECT_NE(m.updatePanelVersion.find("Ozmira Rude build"), std::string::npos) << c.text;
  }
  // A second word is refused even when the first is valid.
  for (const char* text : {"/update check now", "/update later"}) {
    m.mode = modeMain;
    run(text);
    EXPECT_EQ(m.mode, modeMain) << text;
    EXPECT_EQ(m.status, "Usage: /update [check|apply]") << text;
  }
}

TEST_F(SlashCommandsTest, VersionWhileACheckRunsOpensThePanelWithoutASecondCheck) {
  EXPECT_EQ(run("/update"), Labels{"updateCheck"});
  // Back to the main screen, so that the panel seen next was opened by /version.
  m.mode = modeMain;
  EXPECT_EQ(run("/version"), Labels{});
  EXPECT_EQ(m.mode, modeUpdatePanel);
  EXPECT_TRUE(m.busy);  // until the check's result comes
  EXPECT_FALSE(m.updatePanelBusy);
}

TEST_F(SlashCommandsTest, ClearForgetsOnlyTheChainInView) {
  focus("c1");
  // A second chain that must come through untouched: its node and its unread count are checked
  // after the clear.
  m.nodes["c2"] = {testing_node::node("c2", "x", 1)};
  m.unread = {{"c1", 3}, {"c2", 1}};
  m.historyOldest = {{"c1", 1}};
  m.historyComplete = {{"c1", true}};
  m.historyOlderLoading = {{"c1", true}};
  m.followTail = false;
  // The text has to be on screen first, or its absence after the clear would prove nothing.
  ASSERT_NE(m.viewport.view().find("some text"), std::string::npos);
  EXPECT_EQ(run("/clear"), Labels{});
  EXPECT_TRUE(m.nodes["c1"].empty());
  EXPECT_EQ(m.nodes["c2"].size(), 1u);
  EXPECT_EQ(m.unread, (std::map<std::string, int64_t>{{"c2", 1}}));
  EXPECT_TRUE(m.historyOldest.empty());
  EXPECT_TRUE(m.historyComplete.empty());
  EXPECT_TRUE(m.historyOlderLoading.empty());
  EXPECT_TRUE(m.followTail);
  EXPECT_EQ(m.viewport.view().find("some text"), std::string::npos);  // re-rendered

  // With nothing in view only the view follows its end again.
  setConversation(m, std::nullopt, "");
  m.followTail = false;
  run("/clear");
  EXPECT_TRUE(m.followTail);
  EXPECT_EQ(m.nodes["c2"].size(), 1u);
}

TEST_F(SlashCommandsTest, NewDetachesTheConversation) {
  focus("c2");
  // Values that /new must replace, so that the zero and the empty input below are not just
  // defaults.
  m.sidebarPreviewIndex = 2;
  m.input.setValue("half typed");
  EXPECT_EQ(run("/new"), Labels{});
  EXPECT_FALSE(m.session);
  EXPECT_EQ(m.chainID, "");
  EXPECT_EQ(m.sidebarPreviewIndex, 0);
  EXPECT_EQ(m.input.value(), "");  // the typed text stays with the chain it was typed for
  EXPECT_EQ(m.drafts["chain:c2"].Text, "half typed");
}

TEST_F(SlashCommandsTest, AttachmentsOpensOnAnIndexInsideTheList) {
  m.attachments = {protocol::Attachment{}, protocol::Attachment{}};
  // Past the end of two attachments: min(7, 2 - 1) gives 1.
  m.attachmentIndex = 7;
  EXPECT_EQ(run("/attachments"), Labels{});
  EXPECT_EQ(m.mode, modeAttachments);
  EXPECT_EQ(m.attachmentIndex, 1);

  m.mode = modeMain;
  EXPECT_EQ(run("/detach"), Labels{});
  EXPECT_TRUE(m.attachments.empty());
  EXPECT_EQ(m.status, "Attachments cleared");
}

TEST_F(SlashCommandsTest, AttachTakesTheFilesItsArgumentNames) {
  base::TempDirForTests dir("ozmira-slash-attach-");
  // The names in the arguments are relative, so they are looked up in the temporary directory.
  m.cwd = dir.path();
  for (const char* name : {"a.txt", "b c.txt", "c.txt"}) std::ofstream(dir.path() + "/" + name) << name;
  const int64_t before = m.viewport.height();

  // The quotes keep "b c.txt" one name. As c.txt exists too, a wrong split could also count two
  // files, so the path of the second is checked.
  EXPECT_EQ(run("/attach a.txt 'b c.txt'"), Labels{});
  EXPECT_EQ(m.status, "Attached 2 file(s)");
  ASSERT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.attachments[1].Path, dir.path() + "/b c.txt");
  EXPECT_EQ(m.viewport.height(), before - 2);  // a row above the composer each

  EXPECT_EQ(run("/attach missing.txt"), Labels{});
  EXPECT_EQ(m.status, "No readable file found · /attach <file path>");
  EXPECT_EQ(run("/attach a.txt"), Labels{});  // already attached: nothing new
  EXPECT_EQ(m.status, "No readable file found · /attach <file path>");

  // Filled up to 16 with empty attachments. c.txt is not among them, so the refusal comes from the
  // limit and not from a repeated file.
  m.attachments.resize(16);
  EXPECT_EQ(run("/attach c.txt"), Labels{});
  EXPECT_EQ(m.status, "attachment limit reached · 16 files");
}

TEST_F(SlashCommandsTest, SearchWithoutAQueryIsReadyForTyping) {
  EXPECT_EQ(run("/search"), Labels{});
  EXPECT_EQ(m.mode, modeActivity);
  EXPECT_TRUE(m.activitySearching);
  EXPECT_TRUE(m.activitySearch.focused());

  // Undoes what the first run set, so the checks show what a search with a text does by itself.
  m.activitySearching = false;
  m.activitySearch.blur();
  run("/search  parser ");
  EXPECT_FALSE(m.activitySearching);
  EXPECT_EQ(m.activitySearch.value(), "parser");
}

TEST_F(SlashCommandsTest, CopyNamesItsTarget) {
  focus("c1");
  m.nodes["c1"] = {testing_node::node("c1", "n1", 1, "transmission", {{"text", "reply\n```\ncode\n```"}}),
                   testing_node::node("c1", "n2", 2, "perception", {{"text", "question"}})};
  struct Case {
    const char* text;
    const char* status;
  };
  // The code block is in node 1, the older of the two. There is no node 9, and that number falls
  // back to the latest response instead of failing.
  const Case cases[] = {
      {"/copy", "Copying latest response..."},
      {"/copy code", "Copying latest code block..."},
      {"/copy 2", "Copying node #2..."},
      {"/copy 9", "Copying latest response..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.text), Labels{"copyText"}) << c.text;
    EXPECT_EQ(m.status, c.status) << c.text;
  }
  // The only node is now a question without a code block, so /copy code starts nothing.
  m.nodes["c1"] = {testing_node::node("c1", "n1", 1, "perception", {{"text", "question"}})};
  EXPECT_EQ(run("/copy code"), Labels{});
  EXPECT_EQ(m.status, "Nothing available to copy");
}

TEST_F(SlashCommandsTest, StopSendsForTheChainInViewWorkingOrNot) {
  // Nothing here marks c2 as working, and the stop is sent all the same.
  focus("c2");
  EXPECT_EQ(run("/stop"), Labels{"stopChain"});
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "Stopping current chain...");
}

}  // namespace
}  // namespace ozmira::tui
