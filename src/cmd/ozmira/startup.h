#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "base/error.h"
#include "client/config.h"
#include "client/transport.h"
#include "protocol/records.h"

// The program's start-up sequence: configuration, connection, the hello
// handshake and the interface, with every start-up message and the exit
// status.
namespace ozmira::cmd {

inline constexpr std::chrono::seconds kConnectBudget{35};

inline constexpr std::string_view kInstallHint =
    "Run make ozmira-code-install or set OZMIRA_DAEMON_BIN to an executable Ozmira daemon.";

// Runs the interface on a connected and greeted transport until it quits.
using InterfaceRunner = std::function<base::Result<>(const std::shared_ptr<client::Transport>&,
                                                     const client::Config&, const protocol::HelloResult&)>;

// Runs the sequence for the command line after the program name, writing
// its messages to err. The exit status: 2 for a configuration error, 1 when
// the connection, the handshake or the interface fails, else 0.
int runStartup(std::span<const std::string> args, std::ostream& err, const InterfaceRunner& runInterface);

// The line after a failed connection: how to install the daemon when its
// executable cannot be found or is a directory, else where its log is.
std::string connectionHint(const client::Config& config);

}  // namespace ozmira::cmd
