#pragma once

#include <memory>

#include "base/error.h"
#include "client/config.h"
#include "client/transport.h"
#include "protocol/records.h"

namespace ozmira::cmd {

// The interface step of start-up: runs the shell on the transport, on the
// alternate screen with mouse reporting, until it quits; the terminal is
// restored whichever way it ends.
base::Result<> runInterface(const std::shared_ptr<client::Transport>& transport, const client::Config& config,
                            const protocol::HelloResult& hello);

}  // namespace ozmira::cmd
