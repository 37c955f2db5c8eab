#pragma once

// The project context's one request ("workspace.context") and applying
// what it reports back.

#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "client/transport.h"
#include "protocol/records.h"
#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

struct workspaceContextResultMsg {
  protocol::WorkspaceContext context;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

// "workspace.context" for the working directory: workspaceContextResultMsg.
term::Cmd loadWorkspaceContextCmd(std::shared_ptr<client::Transport> transport, std::string cwd);

// Clears the loading mark; a failure keeps the context held before, a
// success replaces it and keeps the selection inside its files. Leaves
// busy alone, whatever panel is open.
void handleWorkspaceContextResult(Model& m, const workspaceContextResultMsg& msg);

}  // namespace ozmira::tui
