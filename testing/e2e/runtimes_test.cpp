// Runtime profiles in the real ozmira binary in tmux: the runtimes panel
// over a missing profile file, a health test, a live switch to a second
// test runtime (its sessions load, messages go to it, the old connection's
// end is not reported), and a switch that cannot connect, which keeps the
// first connection.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/e2e_support.h"
#include "e2e/tmux_client.h"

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

  // A runtime in its daemon form with a management API, serving one session.
  void startSecond() {
    const json scenario = {{"sessions", {{{"id", "s-two"}, {"chain_id", "c-two"}, {"cwd", "/w"}, {"title", "Second talk"}}}},
                           {"chains", {{{"id", "c-two"}, {"session_id", "s-two"}, {"status", "open"}}}},
                           {"methods", {{"message.send", {{"error", {{"code", "x"}, {"message", "second got it"}}}}}}}};
    std::ofstream(dir_ + "/second-scenario.json") << scenario.dump();
    auto started = DaemonFormRuntime::start(
        dir_, {{"scenario", dir_ + "/second-scenario.json"}, {"request_log", dir_ + "/second-requests.jsonl"}},
        {"OZMIRA_CODE_SOCKET=" + dir_ + "/second.sock", "OZMIRA_API_BASE=http://127.0.0.1:0"});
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

  std::string profileFile() const { return tmux->dir() + "/.ozmira/code/runtimes.json"; }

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
  send("/runtime add second " + second_->apiBase() + " --socket " + dir_ + "/second.sock");
  expectScreen("2 runtime(s)");
  press({"t"});
  press({"Escape"});
  expectScreen("Runtime second healthy · " + second_->apiBase() + " · healthy");
  EXPECT_EQ(requests("hello").size(), 1u);  // a test connects nowhere

  send("/runtime use second");
  expectScreen("Active runtime second · " + second_->apiBase() + " · 1 session(s) loaded");
  expectScreen("Second talk");
  ASSERT_EQ(secondRequests("hello").size(), 1u);
  std::this_thread::sleep_for(500ms);  // the old connection's end has been handled by now
  auto screen = tmux->capture();
  ASSERT_TRUE(screen);
  EXPECT_FALSE(shows(*screen, "Disconnected")) << *screen;

  send("hello there");
  expectScreen("second got it");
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
  expectScreen("Added runtime broken");  // the main screen again, before typing on
  send("/runtime use broken");
  auto failed = tmux->waitFor([](const std::string& s) { return shows(s, "Runtime switch failed: "); }, 60s);
  ASSERT_TRUE(failed) << failed.error().message();
  send("still here");
  expectScreen("first got it");
  EXPECT_EQ(requests("message.send").size(), 1u);
}

}  // namespace
}  // namespace ozmira::e2e
