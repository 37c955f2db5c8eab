#include "e2e/tmux_client.h"

namespace ozmira::e2e {

nlohmann::json messageNode(const std::string& chain, int64_t sequence, const std::string& text) {
  return {{"id", "n" + std::to_string(sequence)},
          {"chain_id", chain},
          {"sequence", sequence},
          {"node_type", "transmission"},
          {"role", "assistant"},
          {"content", {{"text", text}}}};
}

nlohmann::json agentTurn(const std::string& chain, nlohmann::json steps, std::optional<int> answerAfterMs) {
  nlohmann::json spec{{"session", {{"id", "s-" + chain}, {"chain_id", chain}, {"cwd", "/w"}, {"title", "Talk"}}},
                      {"chain", {{"id", chain}, {"status", "running"}, {"depth", 1}}},
                      {"steps", std::move(steps)}};
  if (answerAfterMs) spec["answer_after_ms"] = *answerAfterMs;
  return spec;
}

void TmuxClientTest::start(const nlohmann::json& scenario, std::vector<std::string> env) {
  auto started = testruntime::TestRuntime::start(scenario);
  ASSERT_TRUE(started) << started.error();
  runtime = std::move(*started);
  auto session = testtmux::Session::start(
      {.command = {"/bin/sh", "-c",
                   "if [ -n \"$PATH_PREFIX\" ]; then PATH=\"$PATH_PREFIX:$PATH\"; export PATH; fi; "
                   "\"$0\" \"$@\"; echo \"exit status $?\"; exec cat",
                   OZMIRA_BINARY, "--socket", runtime->socketPath(), "--no-start", "--cwd", "/w"},
       .width = 130,
       .height = 40,
       .env = std::move(env)});
  ASSERT_TRUE(session) << session.error().message();
  tmux = std::move(*session);
  auto screen = tmux->waitForText(kReady);
  ASSERT_TRUE(screen) << screen.error().message();
}

void TmuxClientTest::expectExit(int status) {
  auto screen = tmux->waitForText("exit status " + std::to_string(status) + "\n");
  EXPECT_TRUE(screen) << screen.error().message();
}

void TmuxClientTest::send(const std::string& text) {
  ASSERT_TRUE(tmux->sendText(text));
  ASSERT_TRUE(tmux->waitForText(text));
  ASSERT_TRUE(tmux->sendKeys({"Enter"}));
}

void TmuxClientTest::press(const std::vector<std::string>& keys) { ASSERT_TRUE(tmux->sendKeys(keys)); }

void TmuxClientTest::expectScreen(std::string_view text) {
  auto screen = tmux->waitForText(text);
  EXPECT_TRUE(screen) << screen.error().message();
}

std::vector<nlohmann::json> TmuxClientTest::requests(const std::string& method) {
  std::vector<nlohmann::json> out;
  for (auto& entry : runtime->requests()) {
    if (entry.value("method", "") == method) out.push_back(entry);
  }
  return out;
}

}  // namespace ozmira::e2e
