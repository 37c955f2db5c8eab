/*
 * Builds the client's starting state and supplies its first command and its drawing entry point.
 * New fills one Model in steps: the text inputs, then the connection and configuration values,
 * then the lists from the handshake, and last the catalog state worked out from them. Init uses
 * the transport stored there, and View chooses what to draw from the window size and the mode.
 */
#include "tui/init.h"

#include <utility>

#include "base/format.h"
#include "tui/catalog/catalog.h"
#include "tui/kit/palette.h"
#include "tui/kit/text_fit.h"
#include "tui/modal_view.h"
#include "tui/shell/composer.h"
#include "tui/shell/main_view.h"

namespace ozmira::tui {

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

  m.settingsSearch.placeholder = "key, title, or description";
  m.settingsSearch.charLimit = 256;

  m.settingsInput.charLimit = 16384;

  m.transport = std::move(transport);
  // Trimming only decides whether cwd is blank: " \t " gives cfg.CWD, while " /given " is kept
  // with its spaces.
  m.cwd = base::trimSpace(cwd).empty() ? cfg.CWD : std::move(cwd);
  m.status = "New session · first message creates a child chain";
  takeHelloLists(m, hello);
  m.followTail = true;
  m.attachAPIBase = cfg.APIBase;
  m.attachAPIToken = cfg.APIToken;
  m.attachSocket = cfg.SocketPath;
  m.attachConfig = cfg;
  m.attachProfile = cfg.RuntimeProfile;
  // One past the last valid index of promptHistory, and 0 when there are no prompts.
  m.historyIndex = static_cast<int64_t>(m.promptHistory.size());

  // These follow takeHelloLists because they complete what it took over: a hello with one model on
  // channel "Lab" ends up with one provider named "Lab".
  ensureProviders(m);
  ensureModelPurposes(m);
  syncModelSelection(m);
  return m;
}

term::Cmd Model::Init() { return term::Batch(input.blink(), waitEventCmd(transport)); }

std::string Model::View() const {
  // One unknown dimension is enough for the start text, so nothing below lays out a screen with a
  // zero width or height.
  if (width <= 0 || height <= 0) return accentStyle.render("Starting Ozmira Rude...");
  if (mode != modeMain) return fitScreen(modalView(*this), static_cast<int>(width), static_cast<int>(height));
  return mainView(*this);
}

}  // namespace ozmira::tui
