/*
 * Builds the starting Model from the hello result and the client configuration, chooses what to
 * draw, and turns transport events into messages. Init batches the cursor blink with waitEventCmd,
 * which waits for one event and yields one message, so each further event needs the command issued
 * again. Messages carry their transport, which lets isCurrentTransport tell those of a replaced
 * connection apart.
 */
#include "tui/model.h"

#include <utility>

#include "base/context.h"
#include "base/format.h"
#include "tui/catalog.h"
#include "tui/composer.h"
#include "tui/main_view.h"
#include "tui/modal_view.h"
#include "tui/palette.h"
#include "tui/text_fit.h"

namespace ozmira::tui {

std::string_view String(timelineViewMode view) { return view == timelineViewCompact ? "compact" : "full"; }

Model New(std::shared_ptr<client::Transport> transport, std::string cwd, const protocol::HelloResult& hello,
          const client::Config& cfg) {
  Model m;

  m.input.placeholder = "Ask Ozmira to inspect, edit, run, or explain...";
  m.input.prompt = "";
  m.input.charLimit = 32768;
  m.input.setHeight(3);
  configureComposerInput(m.input);
  m.input.focus();  // Init starts the blinking

  m.modelSearch.prompt = "Search  ";
  m.modelSearch.placeholder = "model name or ID";
  m.modelSearch.charLimit = 256;

  m.activitySearch.prompt = "";
  m.activitySearch.placeholder = "thinking, tool, result, or message";
  m.activitySearch.charLimit = 512;

  m.settingsSearch.prompt = "";
  m.settingsSearch.placeholder = "key, title, or description";
  m.settingsSearch.charLimit = 256;

  m.settingsInput.prompt = "";
  m.settingsInput.charLimit = 16384;

  m.transport = std::move(transport);
  // A blank cwd falls back to the configured one; any other is kept untrimmed.
  m.cwd = base::trimSpace(cwd).empty() ? cfg.CWD : std::move(cwd);
  m.status = "New session · first message creates a child chain";
  m.sessions = hello.Sessions;
  m.chains = hello.Chains;
  m.models = hello.Models;
  m.modelPurposes = hello.ModelPurposes;
  m.providers = hello.Providers;
  m.current = hello.CurrentModel;
  m.followTail = true;
  m.workspaceContext = hello.WorkspaceContext;
  m.attachAPIBase = cfg.APIBase;
  m.attachAPIToken = cfg.APIToken;
  m.attachSocket = cfg.SocketPath;
  m.attachConfig = cfg;
  m.historyIndex = static_cast<int64_t>(m.promptHistory.size());

  // These work on the lists copied from hello, so they come after them, with the selection synced
  // last.
  ensureProviders(m);
  ensureModelPurposes(m);
  syncModelSelection(m);
  return m;
}

term::Cmd Model::Init() { return term::Batch(input.blink(), waitEventCmd(transport)); }

std::string Model::View() const {
  // No layout is attempted until both dimensions are positive.
  if (width <= 0 || height <= 0) return accentStyle.render("Starting Ozmira Rude...");
  if (mode != modeMain) return fitScreen(modalView(*this), static_cast<int>(width), static_cast<int>(height));
  return mainView(*this);
}

// The command holds its own shared_ptr, so the transport stays alive while receive waits, even if
// the model moves to another one.
term::Cmd waitEventCmd(std::shared_ptr<client::Transport> transport) {
  return term::Cmd("waitEvent", [transport = std::move(transport)]() -> term::Msg {
    auto received = transport->Events().receive(base::Context::background());
    if (!received) return disconnectedMsg{transport};
    protocol::Response& r = *received;
    return eventMsg{std::move(r.ID), std::move(r.Result), std::move(r.Error), std::move(r.Event), std::move(r.Data),
                    transport};
  });
}

std::string_view spinnerGlyph(const Model& m) {
  const int64_t n = static_cast<int64_t>(spinnerFrames.size());
  // The % operator keeps the sign, so n is added before the second %: for n = 8, frame -1 gives
  // -1, then 7. The frame list must not be empty.
  return spinnerFrames[static_cast<size_t>(((m.spinnerFrame % n) + n) % n)];
}

bool isCurrentTransport(const Model& m, const std::shared_ptr<client::Transport>& source) {
  return source == m.transport;
}

}  // namespace ozmira::tui
