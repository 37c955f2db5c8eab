/*
 * Fetches the project context through a command that owns the transport and directory it needs,
 * and applies the answer to the model. The command never touches the model: success and failure
 * both come back as one message.
 */
#include "tui/config/context_requests.h"

#include <utility>

#include "base/context.h"
#include "client/methods.h"
#include "tui/config/context_panel.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {

term::Cmd loadWorkspaceContextCmd(std::shared_ptr<client::Transport> transport, std::string cwd) {
  return term::Cmd("loadWorkspaceContext", [transport = std::move(transport), cwd = std::move(cwd)]() -> term::Msg {
    // The request's own deadline counts from the call.
    auto context = client::loadWorkspaceContext(transport.get(), base::Context::background(), cwd);
    if (!context) return workspaceContextResultMsg{{}, context.error(), transport};
    return workspaceContextResultMsg{std::move(*context), std::nullopt, transport};
  });
}

void handleWorkspaceContextResult(Model& m, const workspaceContextResultMsg& msg) {
  m.contextLoading = false;
  if (msg.err) {
    reportFailure(m, "Project context refresh failed: " + msg.err->message(), {modeWorkspaceContext});
    return;
  }
  m.workspaceContext = msg.context;
  // The new list may be shorter, so the index is clamped only after the context is replaced.
  clampContextSelection(m);
  m.status = "Project context refreshed";
}

}  // namespace ozmira::tui
