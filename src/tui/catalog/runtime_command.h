#pragma once

// "/runtime": the runtimes panel's work from the composer: open the panel,
// show the active profile, add direct and SSH profiles from one line, test,
// use and remove them.

#include <string_view>

#include "base/error.h"
#include "client/runtime_store.h"
#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The command with its argument (the rest of the line, trimmed).
term::Cmd handleRuntimeCommand(Model& m, std::string_view argument);

// "<name> <api_base> [flag value]...": a direct profile.
base::Result<client::Runtime> parseRuntimeAddArgs(std::string_view text);

// "<name> <user@host|host> [flag value]...": a tunnelled profile whose API
// base is the tunnel's loopback address.
base::Result<client::Runtime> parseRuntimeSSHAddArgs(std::string_view text);

}  // namespace ozmira::tui
