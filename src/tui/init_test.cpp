/*
 * Checks the state New builds, the commands Init returns and what View draws before the window
 * size is known. Each test makes its own PeerSocket and gives its transport to the model. New is
 * called directly where the working directory or configuration matters, and
 * testing_model::newModel supplies the model elsewhere. Init's commands are not run, only
 * inspected by label.
 */
#include "tui/init.h"

#include <thread>

#include <gtest/gtest.h>

#include "protocol/purposes.h"
#include "text/escape.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::PeerSocket;

TEST(New, WorkingDirectory) {
  PeerSocket peer;
  client::Config cfg;
  cfg.CWD = "/from/config";
  struct Case {
    std::string given, want;
  };
  // Empty and whitespace-only paths fall back to the configured one; the padded path must come
  // back unchanged, which shows that trimming serves the blank test alone.
  for (const Case& c : {Case{"", "/from/config"}, Case{" \t ", "/from/config"}, Case{" /given ", " /given "},
                        Case{"/given", "/given"}}) {
    EXPECT_EQ(New(peer.transport(), c.given, {}, cfg).cwd, c.want) << "'" << c.given << "'";
  }
}

TEST(New, StartsOnTheMainScreenWithANewSessionPrepared) {
  PeerSocket peer;
  protocol::HelloResult hello;
  // Default records are enough, as only the counts are compared; 2 and 3 differ so that swapped
  // lists would fail.
  hello.Sessions.resize(2);
  hello.Chains.resize(3);
  hello.WorkspaceContext.ProjectRoot = "/work";
  client::Config cfg;
  cfg.APIBase = "http://127.0.0.1:9";
  cfg.APIToken = "tok";
  cfg.SocketPath = "/run/sock";
  cfg.RuntimeProfile = "work";
  const Model m = New(peer.transport(), "/work/project", hello, cfg);

  EXPECT_EQ(m.transport, peer.transport());
  EXPECT_EQ(m.mode, modeMain);
  EXPECT_EQ(m.timelineView, timelineViewFull);
  EXPECT_EQ(m.status, "New session · first message creates a child chain");
  // The hello lists two sessions and three chains, yet none of them may be opened at start.
  EXPECT_FALSE(m.session);
  EXPECT_TRUE(m.chainID.empty());
  EXPECT_FALSE(m.busy);
  EXPECT_FALSE(m.ready);
  EXPECT_FALSE(m.spinnerRunning);
  EXPECT_TRUE(m.followTail);
  // The hello sets no prompt history, so the index, which starts at the history's size, is 0.
  EXPECT_EQ(m.historyIndex, 0);
  EXPECT_EQ(m.sessions.size(), 2u);
  EXPECT_EQ(m.chains.size(), 3u);
  EXPECT_EQ(m.workspaceContext.ProjectRoot, "/work");
  EXPECT_EQ(m.attachAPIBase, cfg.APIBase);
  EXPECT_EQ(m.attachAPIToken, "tok");
  EXPECT_EQ(m.attachSocket, "/run/sock");
  EXPECT_EQ(m.attachConfig, cfg);
  EXPECT_EQ(m.attachProfile, "work");  // the profile the start configuration came from
  EXPECT_TRUE(m.runtimeStore.Runtimes.empty());

  EXPECT_TRUE(m.input.focused());
  EXPECT_EQ(m.input.placeholder, "Ask Ozmira to inspect, edit, run, or explain...");
  EXPECT_EQ(m.input.prompt, "");
  EXPECT_EQ(m.input.charLimit, 32768);
  EXPECT_EQ(m.input.height(), 3);
  EXPECT_EQ(m.modelSearch.prompt, "Search  ");
  EXPECT_EQ(m.modelSearch.placeholder, "model name or ID");
  EXPECT_EQ(m.modelSearch.charLimit, 256);
  EXPECT_EQ(m.activitySearch.placeholder, "thinking, tool, result, or message");
  EXPECT_EQ(m.activitySearch.charLimit, 512);
  EXPECT_EQ(m.settingsSearch.placeholder, "key, title, or description");
  EXPECT_EQ(m.settingsSearch.charLimit, 256);
  EXPECT_EQ(m.settingsInput.charLimit, 16384);
  // Only the main input starts with the focus.
  EXPECT_FALSE(m.modelSearch.focused());
  EXPECT_FALSE(m.settingsInput.focused());
}

TEST(New, CompletesTheCatalog) {
  PeerSocket peer;
  protocol::HelloResult hello;
  protocol::Model gpt;
  gpt.ID = 4;
  gpt.ChannelID = 2;
  gpt.ChannelName = "Lab";
  gpt.Enabled = true;
  hello.Models = {gpt};
  hello.CurrentModel = gpt;
  // Reversed so that the canonical order expected below cannot simply be the order the hello
  // arrived in.
  auto purposes = protocol::SupportedModelPurposes();
  std::reverse(purposes.begin(), purposes.end());
  hello.ModelPurposes = purposes;

  const Model m = testing_model::newModel(peer.transport(), hello);

  // The hello sets no providers, so this one has to be derived from the model's channel.
  ASSERT_EQ(m.providers.size(), 1u);
  EXPECT_EQ(m.providers[0].Name, "Lab");
  const auto canonical = protocol::SupportedModelPurposes();
  ASSERT_EQ(m.modelPurposes.size(), canonical.size());
  for (size_t i = 0; i < canonical.size(); ++i) EXPECT_EQ(m.modelPurposes[i].Purpose, canonical[i].Purpose);
  // CurrentModel is the only model of the only provider, so both indexes are 0.
  EXPECT_EQ(m.modelProviderIndex, 0);
  EXPECT_EQ(m.modelIndex, 0);
}

TEST(Init, StartsTheBlinkAndTheEventWait) {
  PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
  const term::Cmd cmd = m.Init();
  ASSERT_TRUE(cmd.isBatch());
  // Asserted rather than expected, because the lines below index into the members.
  ASSERT_EQ(cmd.members().size(), 2u);
  EXPECT_EQ(cmd.members()[0].label(), "cursorBlink");
  EXPECT_EQ(cmd.members()[1].label(), "waitEvent");
}

TEST(View, BeforeTheFirstWindowSize) {
  PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
  // View styles this text, so the escape sequences are stripped before comparing.
  EXPECT_EQ(text::strip(m.View()), "Starting Ozmira Rude...");
  // Setting the field directly bypasses Update, so ready and the viewport must still be untouched
  // afterwards.
  m.width = 80;  // height still unknown
  EXPECT_EQ(text::strip(m.View()), "Starting Ozmira Rude...");
  EXPECT_FALSE(m.ready);
  EXPECT_EQ(m.viewport.width(), 0);
}

}  // namespace
}  // namespace ozmira::tui
