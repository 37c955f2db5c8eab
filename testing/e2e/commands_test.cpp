// Slash commands and the command palette in the real ozmira binary in tmux,
// against the test runtime: Tab completing a command name, a command run
// with Enter, resuming from the sessions panel, and shutting the daemon
// down after confirmation, accepted and refused.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using CommandsE2E = TmuxClientTest;

TEST_F(CommandsE2E, TabCompletesTheHighlightedCommandName) {
  start(json::object());
  ASSERT_TRUE(tmux->sendText("/mo"));
  expectScreen("Choose a model inside a provider");  // the palette's only row
  press({"Tab"});
  // "/model " with its blank: the palette now offers the purposes.
  auto screen = tmux->waitFor([](const std::string& s) { return shows(s, "│ /model ") && shows(s, "Thinking model"); });
  EXPECT_TRUE(screen) << screen.error().message();
}

TEST_F(CommandsE2E, HelpOpensTheHelpPanelAndEscClosesIt) {
  start(json::object());
  send("/help");
  expectScreen("Commands & Shortcuts");
  press({"Escape"});
  expectScreen(kReady);
}

TEST_F(CommandsE2E, TheSessionsPanelResumesTheChosenChain) {
  const json alpha{{"id", "s-alpha"}, {"chain_id", "c-alpha-0001"}, {"cwd", "/w"}, {"title", "Alpha talk"}};
  const json beta{{"id", "s-beta"}, {"chain_id", "c-beta-0002"}, {"cwd", "/w"}, {"title", "Beta talk"}};
  start({{"sessions", {alpha, beta}},
         {"chains",
          {{{"id", "c-alpha-0001"}, {"session_id", "s-alpha"}, {"status", "open"}, {"depth", 1}},
           {{"id", "c-beta-0002"}, {"session_id", "s-beta"}, {"status", "open"}, {"depth", 1}}}},
         {"nodes", {{"c-beta-0002", {messageNode("c-beta-0002", 1, "beta history")}}}},
         {"methods", {{"session.resume", {{"result", {{"session", beta}, {"chain_id", "c-beta-0002"}}}}}}}});

  press({"C-r"});
  expectScreen("Current project sessions are shown first");
  expectScreen("1/2");
  press({"Down"});
  expectScreen("2/2");
  press({"Enter"});
  expectScreen("Resumed · c-beta-0");  // the short id: eight characters
  expectScreen("beta history");
  auto header = tmux->waitFor([](const std::string& s) { return shows(s.substr(0, s.find('\n')), "Beta talk"); });
  EXPECT_TRUE(header) << header.error().message();

  const auto resumed = requests("session.resume");
  ASSERT_EQ(resumed.size(), 1u);
  EXPECT_EQ(resumed[0]["params"], (json{{"chain_id", "c-beta-0002"}, {"cwd", "/w"}, {"session_id", "s-beta"}}));
}

TEST_F(CommandsE2E, AnAcceptedShutdownEndsTheClientAboutThreeQuartersOfASecondLater) {
  // The runtime accepts half a second after the request and keeps the
  // connection open: the client leaves on its own timer.
  start({{"methods", {{"daemon.shutdown", {{"result", {{"ok", true}}}, {"delay_ms", 500}}}}}});
  send("/shutdown");
  expectScreen("Shut down Ozmira?");
  const auto confirmed = std::chrono::steady_clock::now();
  press({"y"});
  expectExit(0);
  const auto elapsed = std::chrono::steady_clock::now() - confirmed;
  EXPECT_GE(elapsed, 500ms + 750ms);
  EXPECT_LT(elapsed, 500ms + 750ms + 1500ms);
  const auto shutdowns = requests("daemon.shutdown");
  ASSERT_EQ(shutdowns.size(), 1u);
  EXPECT_EQ(shutdowns[0]["params"], json::object());
}

TEST_F(CommandsE2E, AReplyWithoutABooleanOkIsARefusal) {
  // A send the runtime refuses a second later marks time: an accepted
  // shutdown would have ended the client by the time its refusal shows.
  start({{"methods",
          {{"daemon.shutdown", {{"result", {{"ok", "true"}}}}},
           {"message.send", {{"error", {{"code", "x"}, {"message", "a second later"}}}, {"delay_ms", 1000}}}}}});
  send("/shutdown");
  expectScreen("Explicit confirmation is required");
  press({"y"});
  auto asked = tmux->waitFor([&](const std::string&) { return !requests("daemon.shutdown").empty(); });
  ASSERT_TRUE(asked) << asked.error().message();
  // The panel shows nothing of the answer; whether Escape comes before it
  // or after, the failure is what the main screen then says.
  // The failure may already stand on the panel's subtitle: the panel must be
  // gone before the next keys, or they would reach it.
  press({"Escape"});
  expectGone("Shut down Ozmira?");
  expectScreen("Shutdown failed: Ozmira rejected the shutdown request");
  send("are you there");
  expectScreen("a second later");
  EXPECT_TRUE(shows(*tmux->capture(), kReady));  // still running
}

}  // namespace
}  // namespace ozmira::e2e
