#pragma once

// The client's state at start.

#include <memory>
#include <string>

#include "client/config.h"
#include "client/transport.h"
#include "protocol/records.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The state at start, seeded from the handshake. transport is never null;
// a blank cwd means cfg's working directory.
Model New(std::shared_ptr<client::Transport> transport, std::string cwd, const protocol::HelloResult& hello,
          const client::Config& cfg);

}  // namespace ozmira::tui
