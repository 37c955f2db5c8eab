#pragma once

// The shell's requests to the runtime, each a background command that
// captures the transport and the values it sends, takes its method's
// deadline when it starts running, and yields exactly one result message
// naming that transport.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "client/transport.h"
#include "protocol/records.h"
#include "term/cmd.h"

namespace ozmira::tui {

// "chain.list" for the working directory: chainsResultMsg.
term::Cmd loadChainsCmd(std::shared_ptr<client::Transport> transport, std::string cwd);
// "chain.nodes", the newest 500 nodes: historyResultMsg.
term::Cmd loadHistoryCmd(std::shared_ptr<client::Transport> transport, std::string chainID);
// "chain.nodes.page", up to 500 nodes below beforeSeq: olderHistoryResultMsg.
term::Cmd loadOlderHistoryCmd(std::shared_ptr<client::Transport> transport, std::string chainID, int64_t beforeSeq);
// "message.send": sendResultMsg.
term::Cmd sendMessageCmd(std::shared_ptr<client::Transport> transport, protocol::SendMessageParams params);
// "session.resume": resumeResultMsg.
term::Cmd resumeCmd(std::shared_ptr<client::Transport> transport, protocol::ResumeParams params);
// "chain.stop": stopResultMsg.
term::Cmd stopChainCmd(std::shared_ptr<client::Transport> transport, protocol::StopChainParams params);
// "daemon.shutdown", accepted only when the reply's "ok" is true:
// shutdownResultMsg.
term::Cmd shutdownCmd(std::shared_ptr<client::Transport> transport);

// How long the program stays after the daemon accepted a shutdown.
inline constexpr auto kShutdownQuitDelay = std::chrono::milliseconds(750);
// The quit tick: shutdownQuitMsg after kShutdownQuitDelay.
term::Cmd shutdownQuitCmd();

}  // namespace ozmira::tui
