/*
 * Runs the ozmira binary in a tmux pane against a test runtime and checks it from two sides: what
 * the pane shows and which requests the runtime logged. The free functions build the JSON for
 * scenarios or look up cells and text outside the fixture, while the fixture's methods work on
 * `runtime` and `tmux`, both null until start() fills them, so start() comes first. Screen checks
 * poll, because the client draws in its own time; requests() reads the log once, so a test waits
 * for a visible effect before calling it.
 */
#include "e2e/tmux_client.h"

#include <chrono>
#include <fstream>

#include <fmt/format.h>

#include "base/context.h"
#include "base/process.h"

namespace ozmira::e2e {

nlohmann::json turnStep(int afterMs, nlohmann::json node) {
  return {{"after_ms", afterMs}, {"node", std::move(node)}};
}

nlohmann::json scenarioFile(const std::string& name) {
  std::ifstream file(std::string(OZMIRA_SOURCE_DIR) + "/testing/e2e/" + name);
  // With exceptions off, a missing or malformed file parses to a discarded value, which is no
  // object, so the check below reports it too.
  nlohmann::json scenario = nlohmann::json::parse(file, nullptr, false);
  if (!scenario.is_object()) ADD_FAILURE() << "testing/e2e/" << name << " is not a JSON object";
  return scenario;
}

// Cells are joined from each column in turn until the run has as many bytes as the needle, so "✓
// x" (5 bytes) is compared after three cells. A match has to lie within one row, and the topmost,
// leftmost one wins.
text::Cell cellOf(const std::string& captured, const std::string& needle) {
  const text::CellGrid grid = text::decodeCells(captured);
  for (const auto& cells : grid.rows()) {
    for (size_t column = 0; column < cells.size(); ++column) {
      std::string run;
      for (size_t at = column; at < cells.size() && run.size() < needle.size(); ++at) run += cells[at].glyph;
      if (run == needle) return cells[column];
    }
  }
  return {};
}

// `name` fills both "model_id" and "display_name"; the "model_id" of a model.select request is the
// numeric `id` instead, as pickBetaModelForThinking() checks.
nlohmann::json modelRecord(int id, const std::string& name) {
  return {{"id", id},           {"channel_id", 5},         {"channel_name", "Acme"}, {"provider", "acme"},
          {"protocol", "openai"}, {"model_id", name},       {"display_name", name},  {"enabled", true},
          {"supports_tools", true}};
}

std::string xClipboard(const std::string& display) {
  base::SpawnOptions options;
  options.argv = {"xclip", "-selection", "clipboard", "-o"};
  options.env = {"DISPLAY=" + display};
  // xclip gets the selection from the program owning it, which may never answer, hence the
  // deadline.
  const auto ctx = base::Context::background().withTimeout(std::chrono::seconds(5));
  auto read = base::run(ctx, options, "", base::Capture::Separate);
  EXPECT_TRUE(read) << read.error().message();
  return read ? read->output : "";
}

// The id comes from the sequence alone ("n7" for 7), so it is unique only within one chain.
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
  // Without a value the key is left out altogether; a delay of 0 is still written.
  if (answerAfterMs) spec["answer_after_ms"] = *answerAfterMs;
  return spec;
}

std::unique_ptr<testtmux::Session> clientOnRuntime(const testruntime::TestRuntime& runtime, int width,
                                                   int height) {
  auto session = testtmux::Session::start(
      {.command = {OZMIRA_BINARY, "--socket", runtime.socketPath(), "--no-start", "--cwd", "/w"},
       .width = width,
       .height = height,
       .env = {}});
  EXPECT_TRUE(session) << session.error().message();
  if (!session) return nullptr;
  // A missing first frame is only recorded as a failure: the caller still gets the session, not
  // null.
  auto screen = (*session)->waitForText(kReady);
  EXPECT_TRUE(screen) << screen.error().message();
  return std::move(*session);
}

void TmuxClientTest::start(const nlohmann::json& scenario, std::vector<std::string> env,
                           std::vector<std::string> tmuxSettings) {
  auto started = testruntime::TestRuntime::start(scenario);
  ASSERT_TRUE(started) << started.error();
  runtime = std::move(*started);
  // After `sh -c` and its script, "$0" is the binary and "$@" its arguments, passed on unsplit.
  // The closing cat keeps the pane alive, so the exit status can still be read.
  auto session = testtmux::Session::start(
      {.command = {"/bin/sh", "-c",
                   "\"$0\" \"$@\"; echo \"exit status $?\"; exec cat",
                   OZMIRA_BINARY, "--socket", runtime->socketPath(), "--no-start", "--cwd", "/w"},
       .width = 130,
       .height = 40,
       .env = std::move(env),
       .settings = std::move(tmuxSettings)});
  ASSERT_TRUE(session) << session.error().message();
  tmux = std::move(*session);
  auto screen = tmux->waitForText(kReady);
  ASSERT_TRUE(screen) << screen.error().message();
}

// The newline ends the number, so waiting for status 1 is not satisfied by "exit status 130".
void TmuxClientTest::expectExit(int status) {
  auto screen = tmux->waitForText("exit status " + std::to_string(status) + "\n");
  EXPECT_TRUE(screen) << screen.error().message();
}

void TmuxClientTest::send(const std::string& text) {
  ASSERT_TRUE(tmux->sendText(text));
  // Enter waits until the typed text shows; text already on screen satisfies this at once.
  ASSERT_TRUE(tmux->waitForText(text));
  ASSERT_TRUE(tmux->sendKeys({"Enter"}));
}

void TmuxClientTest::press(const std::vector<std::string>& keys) { ASSERT_TRUE(tmux->sendKeys(keys)); }

void TmuxClientTest::expectScreen(std::string_view text) {
  auto screen = tmux->waitForText(text);
  EXPECT_TRUE(screen) << screen.error().message();
}

void TmuxClientTest::expectGone(std::string_view text) {
  auto screen = tmux->waitFor([&](const std::string& s) { return !shows(s, text); });
  EXPECT_TRUE(screen) << "still showing " << text << ": " << screen.error().message();
}

void TmuxClientTest::click(int x, int y) {
  // Mouse reports count cells from 1: click(4, 2) sends "0;5;3" for the left button, ending in M
  // for the press and m for the release.
  ASSERT_TRUE(tmux->sendBytes(fmt::format("\x1b[<0;{0};{1}M\x1b[<0;{0};{1}m", x + 1, y + 1)));
}

int TmuxClientTest::rowOf(const std::string& needle) {
  auto screen = tmux->waitForText(needle);
  EXPECT_TRUE(screen) << screen.error().message();
  if (!screen) return -1;
  int row = 0;
  for (size_t at = 0; at < screen->size();) {
    const size_t end = screen->find('\n', at);
    if (screen->substr(at, end - at).find(needle) != std::string::npos) return row;
    // The last line may lack a newline; going on would wrap `at` round to 0 and search the screen
    // forever.
    if (end == std::string::npos) break;
    at = end + 1;
    ++row;
  }
  return -1;
}

std::string TmuxClientTest::expectSubtitle(const std::string& title, const std::string& text) {
  auto screen = tmux->waitFor(
      [&](const std::string& captured) {
        // Title and subtitle are sought in the same capture, on adjoining rows. The space after
        // the title keeps a longer word from matching, whereas `text` may be just the start of its
        // row. The capture is returned with its escapes, ready to serve as `panel` below.
        const text::CellGrid grid = text::decodeCells(captured);
        for (int row = 0; row + 1 < grid.height(); ++row) {
          if (shows(grid.text(row), "│  " + title + " ") && shows(grid.text(row + 1), "│  " + text)) return true;
        }
        return false;
      },
      std::chrono::seconds(20), true);
  EXPECT_TRUE(screen) << "subtitle " << text << ": " << screen.error().message();
  return screen ? *screen : "";
}

void TmuxClientTest::expectStatusLineAsInPanel(const std::string& panel, const std::string& text) {
  press({"Escape"});
  auto screen = tmux->waitFor(
      [&](const std::string& captured) {
        const text::CellGrid grid = text::decodeCells(captured);
        // Blank rows at the bottom are skipped, so the status line is the last row with anything
        // on it.
        int last = grid.height() - 1;
        while (last > 0 && grid.text(last).find_first_not_of(' ') == std::string::npos) --last;
        return shows(grid.text(), "─ Message ─") && shows(grid.text(last), text);
      },
      std::chrono::seconds(20), true);
  ASSERT_TRUE(screen) << "status line " << text << ": " << screen.error().message();
  // cellOf() takes the first occurrence, so `text` should not also appear higher up on either
  // screen.
  EXPECT_EQ(cellOf(*screen, text).foreground, cellOf(panel, text).foreground);
}

std::vector<nlohmann::json> TmuxClientTest::requests(const std::string& method) {
  std::vector<nlohmann::json> out;
  for (auto& entry : runtime->requests()) {
    // Entries for lines that were no request may have no "method"; the default lets them compare
    // as "" rather than throw.
    if (entry.value("method", "") == method) out.push_back(entry);
  }
  return out;
}

void TmuxClientTest::pickBetaModelForThinking() {
  send("/model");
  expectScreen("MODELS  2");
  expectScreen("✓ alpha-model");
  press({"Down"});
  expectScreen("highlight beta-model");
  press({"Enter"});
  expectScreen("✓ beta-model");
  // The log is read after beta-model has its tick, and the count is asserted before the first
  // entry is used.
  const auto selects = requests("model.select");
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_EQ(selects[0]["params"], (nlohmann::json{{"purpose", "brain_thinking"}, {"model_id", 2}}));
}

}  // namespace ozmira::e2e
