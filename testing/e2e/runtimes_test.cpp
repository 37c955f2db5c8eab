// Runtime profiles in the real ozmira binary in tmux: the runtimes panel
// over a missing profile file, a health test and its answer inside the
// panel, a live switch to a second test runtime (its sessions load,
// messages go to it, the old connection's end is not reported), a switch
// that cannot connect, which keeps the first connection, and an SSH profile
// reached through a real sshd on loopback.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "e2e/e2e_support.h"
#include "e2e/tmux_client.h"
#include "sshd/ssh_server.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class RuntimesE2E : public TmuxClientTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ozmira-second-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  void TearDown() override {
    second_.reset();
    broken_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // A runtime in its daemon form with a management API, serving one session;
  // daemon settings laid over the scenario's and the logs'.
  void startSecond(const json& settings = json::object()) {
    const json scenario = {{"sessions", {{{"id", "s-two"}, {"chain_id", "c-two"}, {"cwd", "/w"}, {"title", "Second talk"}}}},
                           {"chains", {{{"id", "c-two"}, {"session_id", "s-two"}, {"status", "open"}}}},
                           {"methods", {{"message.send", {{"error", {{"code", "x"}, {"message", "second got it"}}}}}}}};
    std::ofstream(dir_ + "/second-scenario.json") << scenario.dump();
    json config = {{"scenario", dir_ + "/second-scenario.json"}, {"request_log", dir_ + "/second-requests.jsonl"}};
    config.update(settings);
    auto started = DaemonFormRuntime::start(
        dir_, config, {"OZMIRA_CODE_SOCKET=" + secondSocket(), "OZMIRA_API_BASE=http://127.0.0.1:0"});
    ASSERT_TRUE(started) << started.error().message();
    second_ = std::move(*started);
  }

  // A runtime whose API answers health but whose plugin never opens.
  void startBroken() {
    std::filesystem::create_directories(dir_ + "/b");
    auto started = DaemonFormRuntime::start(
        dir_ + "/b", {{"plugin_enabled", false}, {"enable_status", 500}, {"reload_status", 500}},
        {"OZMIRA_CODE_SOCKET=" + dir_ + "/b.sock", "OZMIRA_API_BASE=http://127.0.0.1:0"});
    ASSERT_TRUE(started) << started.error().message();
    broken_ = std::move(*started);
  }

  std::vector<json> secondRequests(const std::string& method) {
    std::vector<json> out;
    for (auto& entry : readJsonLines(dir_ + "/second-requests.jsonl")) {
      if (entry.value("method", "") == method) out.push_back(entry);
    }
    return out;
  }

  std::string secondSocket() const { return dir_ + "/s.sock"; }
  std::string profileFile() const { return tmux->dir() + "/.ozmira/code/runtimes.json"; }

  // Types a command that wraps in the composer and sends it once its last
  // word shows.
  void sendWrapped(const std::string& text) {
    ASSERT_TRUE(tmux->sendText(text));
    ASSERT_TRUE(tmux->waitForText(text.substr(text.rfind(' ') + 1)));
    press({"Enter"});
  }

  std::string dir_;
  std::unique_ptr<DaemonFormRuntime> second_;
  std::unique_ptr<DaemonFormRuntime> broken_;
};

TEST_F(RuntimesE2E, ThePanelShowsTheLocalProfileAndLeavesTheFileAlone) {
  start(json::object());
  send("/runtime");
  expectScreen("Runtimes");
  expectScreen("1 runtime(s) · active local");
  expectScreen("● local");
  EXPECT_FALSE(std::filesystem::exists(profileFile()));
  press({"q"});
  expectScreen(kReady);
}

TEST_F(RuntimesE2E, ATestAndALiveSwitchToASecondRuntime) {
  startSecond();
  start(json::object());
  send("/runtime add second " + second_->apiBase() + " --socket " + secondSocket());
  expectScreen("2 runtime(s)");
  press({"t"});
  press({"Escape"});
  expectGone("Local and remote Ozmira attach targets");
  expectScreen("Runtime second healthy · " + second_->apiBase() + " · healthy");
  EXPECT_EQ(requests("hello").size(), 1u);  // a test connects nowhere

  send("/runtime use second");
  expectScreen("Active runtime second · " + second_->apiBase() + " · 1 session(s) loaded");
  expectScreen("Second talk");
  ASSERT_EQ(secondRequests("hello").size(), 1u);

  // A round trip on the new connection: the old one's end, which came
  // before it, has been handled by the time its answer shows.
  send("hello there");
  expectScreen("second got it");
  auto screen = tmux->capture();
  ASSERT_TRUE(screen);
  EXPECT_FALSE(shows(*screen, "Disconnected")) << *screen;
  EXPECT_EQ(secondRequests("message.send").size(), 1u);
  EXPECT_TRUE(requests("message.send").empty());
}

TEST_F(RuntimesE2E, ASwitchThatCannotConnectKeepsTheFirstConnection) {
  startBroken();
  start({{"methods", {{"message.send", {{"error", {{"code", "x"}, {"message", "first got it"}}}}}}}});
  // Typed through the palette's rows, so kept short enough to show whole.
  send("/runtime add broken " + broken_->apiBase() + " -s " + dir_ + "/b.sock");
  expectScreen("2 runtime(s)");
  press({"Escape"});
  expectGone("Local and remote Ozmira attach targets");
  expectScreen("Added runtime broken");  // the main screen again, before typing on
  send("/runtime use broken");
  auto failed = tmux->waitFor([](const std::string& s) { return shows(s, "Runtime switch failed: "); }, 60s);
  ASSERT_TRUE(failed) << failed.error().message();
  send("still here");
  expectScreen("first got it");
  EXPECT_EQ(requests("message.send").size(), 1u);
}

// The panel covers the status line, so a test's answer shows on the
// panel's subtitle row, a failure red after "✗" as on the status line,
// which keeps it for the main screen; the panel's next key gives the row
// back to the panel.
TEST_F(RuntimesE2E, ATestAnswersInsideThePanel) {
  startSecond();
  start(json::object());
  send("/runtime add second " + second_->apiBase() + " --socket " + secondSocket());
  expectScreen("2 runtime(s)");
  press({"t"});
  expectSubtitle("Runtimes", "Runtime second healthy · " + second_->apiBase() + " · healthy");
  press({"k"});
  expectSubtitle("Runtimes", "Local and remote Ozmira attach targets");
  press({"Escape"});
  expectScreen("Runtime second healthy · " + second_->apiBase() + " · healthy");

  send("/runtime add lab http://127.0.0.1:" + std::to_string(freePort()) + " -s " + dir_ + "/lab.sock");
  expectScreen("3 runtime(s)");
  press({"t"});
  const std::string failed = expectSubtitle("Runtimes", "✗ Runtime check failed: ");
  expectStatusLineAsInPanel(failed, "✗ Runtime check failed: ");
}

// A profile added without a socket path is never reported active: the
// client would still be talking to the runtime it has.
TEST_F(RuntimesE2E, AProfileWithoutASocketPathIsRefused) {
  start({{"methods", {{"message.send", {{"error", {{"code", "x"}, {"message", "first got it"}}}}}}}});
  send("/runtime add lab http://127.0.0.1:9");
  expectScreen("2 runtime(s)");
  press({"Escape"});
  expectScreen("Added runtime lab");
  send("/runtime use lab");
  expectScreen("Runtime lab has no socket path");
  send("still here");
  expectScreen("first got it");
  auto screen = tmux->capture();
  ASSERT_TRUE(screen);
  EXPECT_FALSE(shows(*screen, "Active runtime lab")) << *screen;
  std::ifstream file(profileFile());
  const json store = json::parse(file, nullptr, false);
  ASSERT_TRUE(store.is_object());
  EXPECT_NE(store.value("active", ""), "lab");
}

// The second runtime listens only on its own loopback port, and its plugin
// opens only once asked through its management API: the switch has to reach
// that API through the ssh forward (every request names the forward's port
// as its host) before its socket answers.
TEST_F(RuntimesE2E, AnSshProfileIsAddedAndSwitchedToThroughTheTunnel) {
  auto sshd = testsshd::SshServer::start();
  ASSERT_TRUE(sshd) << sshd.error().message();
  startSecond({{"plugin_enabled", false}, {"api_log", dir_ + "/second-api.jsonl"}});
  const std::string remotePort = second_->apiBase().substr(second_->apiBase().rfind(':') + 1);
  const std::string target = (*sshd)->user() + "@127.0.0.1";
  // The client's ssh is the fixture's, which knows its keys and host key.
  const std::string sshFolder = std::filesystem::path((*sshd)->sshProgram()).parent_path();
  start({{"methods", {{"message.send", {{"error", {{"code", "x"}, {"message", "first got it"}}}}}}}},
        {"PATH=" + sshFolder + ":" + std::getenv("PATH")});

  sendWrapped("/runtime ssh lab " + target + " --ssh-port " + std::to_string((*sshd)->port()) + " --remote-port " +
              remotePort + " -s " + secondSocket());
  expectScreen("2 runtime(s) · active local");
  expectScreen("lab  ssh");
  press({"Escape"});
  expectGone("Local and remote Ozmira attach targets");
  expectScreen("Added runtime lab");

  send("/runtime use lab");
  auto active = tmux->waitFor([](const std::string& s) { return shows(s, "Active runtime lab · http://127.0.0.1:"); },
                              60s);
  ASSERT_TRUE(active) << active.error().message() << "\nsshd log:\n" << (*sshd)->log();
  expectScreen("Second talk");

  // The profile now names the forward's local end, a port of its own.
  std::ifstream file(profileFile());
  const json store = json::parse(file, nullptr, false);
  ASSERT_TRUE(store.is_object());
  EXPECT_EQ(store.value("active", ""), "lab");
  json lab;
  for (const auto& runtime : store["runtimes"]) {
    if (runtime.value("name", "") == "lab") lab = runtime;
  }
  EXPECT_EQ(lab.value("ssh_host", ""), "127.0.0.1");
  EXPECT_EQ(lab.value("ssh_user", ""), (*sshd)->user());
  EXPECT_EQ(lab.value("ssh_port", 0), (*sshd)->port());
  EXPECT_EQ(std::to_string(lab.value("remote_api_port", 0)), remotePort);
  const std::string apiBase = lab.value("api_base", "");
  ASSERT_TRUE(apiBase.starts_with("http://127.0.0.1:")) << apiBase;
  const std::string localPort = apiBase.substr(apiBase.rfind(':') + 1);
  EXPECT_NE(localPort, remotePort);
  expectScreen("Active runtime lab · " + apiBase + " · ssh tunnel :" + localPort + " → ");  // the rest is cut

  const auto api = readJsonLines(dir_ + "/second-api.jsonl");
  std::vector<std::string> paths;
  for (const auto& entry : api) {
    paths.push_back(entry.value("path", ""));
    EXPECT_EQ(entry.value("host", ""), "127.0.0.1:" + localPort) << entry.dump();
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/api/health", "/api/health", "/api/plugins/ozmira-code/enable"}));
  ASSERT_EQ(secondRequests("hello").size(), 1u);

  // The panel marks the profile active and shows its forward's port.
  send("/runtime");
  expectScreen("● lab  ssh  :" + localPort);
  press({"q"});
  expectScreen(kReady);

  send("through the tunnel");
  expectScreen("second got it");
  EXPECT_TRUE(requests("message.send").empty());
}

}  // namespace
}  // namespace ozmira::e2e
