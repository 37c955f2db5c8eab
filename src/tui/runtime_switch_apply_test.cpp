#include "tui/runtime_switch_apply.h"

#include <gtest/gtest.h>

#include "term/key.h"
#include "tui/config/auth_token_requests.h"
#include "tui/state/model_test_support.h"
#include "tui/update.h"
#include "tui/state/node_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;

class RuntimeSwitchApplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.width = 100;
    m.height = 30;
    m.nodes["old-chain"] = nodeList();
    m.chainID = "old-chain";
    m.working["old-chain"] = true;
    m.unread["old-chain"] = 3;
    m.toolExpanded["tool:x"] = true;
    m.pendingPrompt = "half sent";
    m.promptHistory = {"kept prompt"};
  }

  runtimeSwitchResultMsg switched() {
    runtimeSwitchResultMsg msg;
    msg.name = "second";
    msg.apiBase = "http://127.0.0.1:9001";
    msg.apiToken = "t2";
    msg.socket = "/run/second.sock";
    msg.note = " · ssh tunnel ready";
    msg.transport = next.transport();
    msg.cfg.CWD = "/srv/two";
    msg.hello.CWD = "/srv/hello";
    protocol::Session session;
    session.ID = "s2";
    session.ChainID = "c2";
    msg.hello.Sessions = {session};
    msg.source = peer.transport();
    return msg;
  }

  testing_model::PeerSocket peer;
  testing_model::PeerSocket next;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(RuntimeSwitchApplyTest, ASwitchInstallsTheNewConnectionAndResetsTheConversations) {
  claimBusy(m, busyAction::runtimeSwitch);
  EXPECT_EQ(labels(updateInner(m, switched())), Labels{"waitEvent"});
  EXPECT_FALSE(m.busy);
  EXPECT_EQ(m.transport, next.transport());
  EXPECT_EQ(m.attachAPIBase, "http://127.0.0.1:9001");
  EXPECT_EQ(m.attachAPIToken, "t2");
  EXPECT_EQ(m.attachSocket, "/run/second.sock");
  EXPECT_EQ(m.attachProfile, "second");
  EXPECT_EQ(m.cwd, "/srv/hello");
  EXPECT_EQ(m.status, "Active runtime second · http://127.0.0.1:9001 · ssh tunnel ready · 1 session(s) loaded");
  EXPECT_TRUE(m.nodes.empty());
  EXPECT_TRUE(m.working.empty());
  EXPECT_TRUE(m.unread.empty());
  EXPECT_TRUE(m.toolExpanded.empty());
  EXPECT_EQ(m.pendingPrompt, "");
  EXPECT_EQ(m.chainID, "");
  EXPECT_EQ(m.promptHistory, std::vector<std::string>{"kept prompt"});
  EXPECT_EQ(m.sessions.size(), 1u);

  // The replaced connection is closed, and its end is not reported.
  m.Update(disconnectedMsg{peer.transport()});
  EXPECT_NE(m.status, "Disconnected from Ozmira Rude plugin");
}

// A connection lost before the switch is no longer reported once the new
// one is installed, and the token status is asked of the new runtime
// again: the old connection's answer is ignored, so nothing else would
// clear its loading mark.
TEST_F(RuntimeSwitchApplyTest, ASwitchClearsTheLostConnectionAndTheTokenStatusLoad) {
  m.disconnected = true;
  m.authTokenLoading = true;
  updateInner(m, switched());
  EXPECT_FALSE(m.disconnected);
  EXPECT_FALSE(m.authTokenLoading);
  m.Update(authTokenStatusResultMsg{{}, base::Error("broken pipe"), peer.transport(), {}});
  EXPECT_FALSE(m.authTokenLoading);
  EXPECT_EQ(labels(updateInner(m, term::makeKey("ctrl+g"))), (Labels{"loadSettings", "loadAuthTokenStatus"}));
}

TEST_F(RuntimeSwitchApplyTest, AChainListReloadOfTheOldRuntimeHoldsNoneBackOnTheNew) {
  // A reload started over the old connection, and one more asked for; the
  // old runtime's answer is ignored once the switch is made.
  m.Update(testing_node::appended(testing_node::node("unknown", "a", 1), peer.transport()));
  m.Update(testing_node::appended(testing_node::node("unknown", "b", 2), peer.transport()));
  updateInner(m, switched());
  EXPECT_EQ(labels(updateInner(m, testing_node::appended(testing_node::node("elsewhere", "c", 1), next.transport()))),
            (Labels{"waitEvent", "loadChains"}));
}

TEST_F(RuntimeSwitchApplyTest, AFailedSwitchKeepsEverything) {
  claimBusy(m, busyAction::runtimeSwitch);
  runtimeSwitchResultMsg failed;
  failed.err = base::Error("dial unix /run/second.sock: connection refused");
  failed.source = peer.transport();
  EXPECT_EQ(labels(updateInner(m, failed)), Labels{});
  EXPECT_FALSE(m.busy);
  EXPECT_EQ(m.status, "Runtime switch failed: dial unix /run/second.sock: connection refused");
  EXPECT_EQ(m.transport, peer.transport());
  EXPECT_EQ(m.chainID, "old-chain");
  EXPECT_EQ(m.unread["old-chain"], 3);
}

}  // namespace
}  // namespace ozmira::tui
