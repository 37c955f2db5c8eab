/*
 * Exercises the switch without reaching a runtime: the tests look at the label of the returned
 * command, the status text, the busy flag and the profile file, and do not run the command. Each
 * fixture test gets a temporary home folder and a fresh model, so profiles come from what the test
 * writes or from the store's defaults. The configuration is tested directly through
 * runtimeSwitchConfig, and background results are imitated by handing filled messages to
 * handleRuntimeHealthResult.
 */
#include "tui/catalog/runtime_switch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tui/catalog/runtime_store_use.h"
#include "tui/catalog/runtime_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;
using testing_runtime::runtime;

// The first case needs both the trimming and the lowercasing; the last holds none of the three
// loopback names.
TEST(IsLoopbackAPIBase, SubstringsOfTheWholeText) {
  EXPECT_TRUE(isLoopbackAPIBase(" HTTP://LOCALHOST:8000 "));
  EXPECT_TRUE(isLoopbackAPIBase("http://127.0.0.1:9"));
  EXPECT_TRUE(isLoopbackAPIBase("http://[::1]:9"));
  EXPECT_TRUE(isLoopbackAPIBase("https://example.test/?h=localhost"));  // anywhere in it
  EXPECT_FALSE(isLoopbackAPIBase("https://runtime.example.test"));
}

class RuntimeSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Recognisable current values, so that a test can tell what was inherited from what the
    // profile supplied.
    m.attachConfig.APIBase = "http://127.0.0.1:8000";
    m.attachConfig.APIToken = "current-token";
    m.attachConfig.SocketPath = "/run/current.sock";
    // Left empty so that the working directory has to come from the model.
    m.attachConfig.CWD = "";
  }

  // Members are built in this order and destroyed in reverse: HOME already points at the temporary
  // folder when the model is made, and the peer exists before its transport is asked for.
  testing_runtime::TemporaryHome home;
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

// Each row pairs a profile and a probed base with the configuration expected from them; the
// profile's own values win and the fixture's fill the gaps.
TEST_F(RuntimeSwitchTest, TheConfigurationASwitchConnectsWith) {
  struct Case {
    const char* name;
    client::Runtime profile;
    const char* probed;
    const char* apiBase;
    const char* token;
    const char* socket;
    bool noStart;
  };
  client::Runtime withToken = runtime("w", "https://remote.test");
  withToken.APIToken = "profile-token";
  withToken.SocketPath = "tcp://remote.test:7000";
  // The SSH host is what sets this profile apart: its base is loopback, yet NoStart is expected to
  // be true.
  client::Runtime tunnelled = runtime("t", "http://127.0.0.1:9100");
  tunnelled.SSHHost = "host.test";
  const Case cases[] = {
      {"loopback, nothing of its own", runtime("l", "http://localhost:8001"), "http://localhost:8001",
       "http://localhost:8001", "current-token", "/run/current.sock", false},
      {"remote with token and socket", withToken, "https://remote.test", "https://remote.test", "profile-token",
       "tcp://remote.test:7000", true},
      {"tunnelled: loopback yet never started", tunnelled, "http://127.0.0.1:9100", "http://127.0.0.1:9100",
       "current-token", "/run/current.sock", true},
  };
  for (const Case& c : cases) {
    const client::Config cfg = runtimeSwitchConfig(m, c.profile, c.probed);
    EXPECT_EQ(cfg.APIBase, c.apiBase) << c.name;
    EXPECT_EQ(cfg.APIToken, c.token) << c.name;
    EXPECT_EQ(cfg.SocketPath, c.socket) << c.name;
    EXPECT_EQ(cfg.NoStart, c.noStart) << c.name;
    EXPECT_EQ(cfg.CWD, "/work/project") << c.name;  // the state's, when the configuration has none
    EXPECT_EQ(cfg.RuntimeProfile, c.profile.Name) << c.name;
  }
  // With no socket in the profile or in the configuration, the default one is the last resort. The
  // empty probed base makes the profile's own base count, which is loopback.
  m.attachConfig.SocketPath = "";
  EXPECT_EQ(runtimeSwitchConfig(m, runtime("l", "http://127.0.0.1:1"), "").SocketPath, defaultOzmiraCodeSocket());
  m.attachConfig.NoStart = true;  // once remote, never a launch
  EXPECT_TRUE(runtimeSwitchConfig(m, runtime("l", "http://127.0.0.1:1"), "").NoStart);
}

TEST_F(RuntimeSwitchTest, ChecksAreOneAtATimeAndNamedProfilesOnly) {
  // An unknown name must fail before busy is claimed, or the next call in this test would be
  // refused.
  EXPECT_EQ(labels(testRuntime(m, " ghost ", false)), Labels{});
  EXPECT_EQ(m.status, "runtime \"ghost\" not found");
  EXPECT_FALSE(m.busy);
  // No profile file has been written, yet "local" is found, whatever the case of the name asked
  // for. The status shows the stored spelling, not the one typed.
  EXPECT_EQ(labels(useRuntime(m, "LOCAL")), Labels{"runtimeHealth"});
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "Connecting runtime local...");
  // A marker text: if the refused call wrote any status, the comparison below would fail.
  m.status = "kept";
  EXPECT_EQ(labels(useRuntime(m, "local")), Labels{});  // busy: nothing, silently
  EXPECT_EQ(m.status, "kept");
}

// A profile without a socket path would be dialled on the current
// connection's socket and reported active while the client talks to the
// runtime it had: the switch is refused before anything is stored, at the
// start and when a check made to switch comes back healthy.
TEST_F(RuntimeSwitchTest, AProfileWithoutASocketPathIsNeverSwitchedTo) {
  // One profile lacks the socket key and the other has a blank one; both must count as having
  // none. The text is kept to compare the file with it after each refusal.
  const std::string file =
      R"({"active":"local","runtimes":[{"name":"lab","api_base":"http://remote:8000"},)"
      R"({"name":"tunnel","api_base":"http://127.0.0.1:9100","ssh_host":"host.test","socket_path":" "}]})";
  home.writeProfileFile(file);
  const std::string refused = " has no socket path · add it again with -s <socket> to reach its runtime";
  struct Case {
    const char* name;
    std::function<term::Cmd(Model&)> start;
    std::string status;
  };
  // Imitates a check that succeeded for a profile without a socket, to reach the second refusal,
  // the one in finishUseRuntime.
  runtimeHealthResultMsg healthy;
  healthy.name = "lab";
  healthy.apiBase = "http://remote:8000";
  healthy.activate = true;
  const Case cases[] = {
      {"use", [](Model& m) { return useRuntime(m, "lab"); }, "Runtime lab" + refused},
      {"use, blank socket", [](Model& m) { return useRuntime(m, "TUNNEL"); }, "Runtime tunnel" + refused},
      {"healthy check", [&](Model& m) { return handleRuntimeHealthResult(m, healthy); }, "Runtime lab" + refused},
      {"finish", [](Model& m) { return finishUseRuntime(m, "lab", "http://remote:8000", ""); },
       "Runtime lab" + refused},
  };
  // The cases share one model, which works because a refusal leaves it not busy; a leaked claim
  // would show in the row that caused it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(labels(c.start(m)), Labels{});
    EXPECT_EQ(m.status, c.status);
    EXPECT_FALSE(m.busy);
    // Compared as whole text, so even a rewrite with the same meaning but other formatting would
    // be noticed.
    EXPECT_EQ(home.profileFile(), file);
  }
  EXPECT_EQ(labels(testRuntime(m, "lab", false)), Labels{"runtimeHealth"});  // a plain test connects nowhere
}

TEST_F(RuntimeSwitchTest, HealthResults) {
  // Claimed by hand, as testRuntime would have done, so that the release by the handler can be
  // seen.
  claimBusy(m, busyAction::runtimeHealth);
  runtimeHealthResultMsg failed;
  failed.name = "w";
  failed.err = base::Error("HTTP 503 (http://w.test)");
  EXPECT_EQ(labels(handleRuntimeHealthResult(m, failed)), Labels{});
  EXPECT_EQ(m.status, "Runtime check failed: HTTP 503 (http://w.test)");
  EXPECT_FALSE(m.busy);

  // With activate left false, the handler stops after taking over the status, and no profile file
  // appears.
  runtimeHealthResultMsg healthy;
  healthy.name = "local";
  healthy.apiBase = "http://127.0.0.1:8000";
  healthy.status = "Runtime local healthy · http://127.0.0.1:8000 · healthy";
  EXPECT_EQ(labels(handleRuntimeHealthResult(m, healthy)), Labels{});  // a test changes nothing more
  EXPECT_EQ(m.status, healthy.status);
  EXPECT_FALSE(std::filesystem::exists(home.profilePath()));

  // The same message with activate set now goes through finishUseRuntime. Its empty note adds
  // nothing between the base and the dots of the status.
  healthy.activate = true;
  EXPECT_EQ(labels(handleRuntimeHealthResult(m, healthy)), Labels{"runtimeSwitch"});
  EXPECT_EQ(m.status, "Switching to runtime local · http://127.0.0.1:8000...");
  EXPECT_TRUE(m.busy);
  EXPECT_TRUE(std::filesystem::exists(home.profilePath()));  // saved as active before connecting
}

}  // namespace
}  // namespace ozmira::tui
