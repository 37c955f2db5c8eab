#pragma once

#include <memory>

#include "base/error.h"
#include "client/config.h"
#include "client/transport.h"
#include "protocol/records.h"

namespace ozmira::cmd {

// The interface step of start-up: runs the shell on the transport until it
// quits. There is no shell yet, so a successful handshake ends the run.
base::Result<> runInterface(const std::shared_ptr<client::Transport>& transport, const client::Config& config,
                            const protocol::HelloResult& hello);

}  // namespace ozmira::cmd
