#pragma once

// The real ozmira binary in tmux, attached to the test runtime started with
// a scenario: what the end-to-end tests of the shell's conversation and keys
// share.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "runtime/harness.h"
#include "text/cellgrid.h"
#include "tmux/tmux_session.h"

namespace ozmira::e2e {

// The first frame's status line, shown once the client has attached.
inline constexpr const char* kReady = "Ready when you are";
// What the timeline shows for a new session before its first message.
inline constexpr const char* kNewSession = "New session · first message creates a child chain";

inline bool shows(const std::string& screen, std::string_view needle) {
  return screen.find(needle) != std::string::npos;
}

// An assistant message node of a chain.
nlohmann::json messageNode(const std::string& chain, int64_t sequence, const std::string& text);

// One step of an agent turn: the node pushed afterMs after the step before.
nlohmann::json turnStep(int afterMs, nlohmann::json node);

// A scenario file of testing/e2e by its name ("tour.json").
nlohmann::json scenarioFile(const std::string& name);

// The first cell of `needle` on a screen captured with escapes; a blank
// cell when it does not show.
text::Cell cellOf(const std::string& captured, const std::string& needle);

// A selectable model of provider "Acme" (channel 5) named `name`.
nlohmann::json modelRecord(int id, const std::string& name);

// What the X clipboard of display holds, read with xclip.
std::string xClipboard(const std::string& display);

// An agent turn answering in `chain` (session "s-" + chain, titled "Talk")
// with these steps; the reply comes answerAfterMs after the request when given.
nlohmann::json agentTurn(const std::string& chain, nlohmann::json steps,
                         std::optional<int> answerAfterMs = std::nullopt);

// A client against runtime, in a terminal of this size with working
// directory /w, once it shows its first frame; null, with the failure
// recorded, when it does not start.
std::unique_ptr<testtmux::Session> clientOnRuntime(const testruntime::TestRuntime& runtime, int width,
                                                   int height);

class TmuxClientTest : public ::testing::Test {
 protected:
  // Starts the runtime with the scenario and the client (130 × 40, working
  // directory /w) against it, and waits for the first frame. The client runs
  // under a shell that prints its exit status once it has ended, with the
  // "NAME=value" entries of env added to its environment, in a tmux with
  // these lines added to its configuration.
  void start(const nlohmann::json& scenario, std::vector<std::string> env = {},
             std::vector<std::string> tmuxSettings = {});

  // Types text and sends it with Enter.
  void send(const std::string& text);
  void press(const std::vector<std::string>& keys);
  void expectScreen(std::string_view text);
  // Waits until the screen no longer shows text: a panel's closing, say,
  // before a key meant for the screen beneath it.
  void expectGone(std::string_view text);
  // A left click on the cell at (x, y), counted from 0: press and release.
  void click(int x, int y);
  // The screen row holding the text once it shows, or -1.
  int rowOf(const std::string& needle);
  // The screen, with its colours, once the open panel titled `title` shows
  // `text` at the start of its subtitle row, the row under the title.
  std::string expectSubtitle(const std::string& title, const std::string& text);
  // Closes the open panel with Escape and waits for the main screen's
  // status line to show `text` as well, in the colour that `panel` (a
  // screen captured with its colours) shows it in.
  void expectStatusLineAsInPanel(const std::string& panel, const std::string& text);
  // The shell's report that the client ended with this status.
  void expectExit(int status);

  // The request log's entries for one method.
  std::vector<nlohmann::json> requests(const std::string& method);

  // With the catalog of modelRecord(1, "alpha-model") and (2, "beta-model"),
  // alpha current: "/model" opens the panel, the highlight moves down and
  // Enter assigns beta-model to the thinking purpose; the runtime is asked
  // once. The panel stays open.
  void pickBetaModelForThinking();

  std::unique_ptr<testruntime::TestRuntime> runtime;
  std::unique_ptr<testtmux::Session> tmux;
};

}  // namespace ozmira::e2e
