#pragma once

// A long conversation for the timeline's benchmarks: a client attached to
// chain "c" whose nodes are of every kind the timeline draws.

#include <cstdint>
#include <memory>
#include <vector>

#include "client/transport.h"
#include "protocol/records.h"
#include "tui/state/model.h"
#include "tui/state/result_messages.h"

namespace ozmira::bench {

// A transport whose other end nobody reads: nothing is sent.
std::shared_ptr<client::Transport> idleTransport();

// The event that pushes `node`, as the wait on the idle transport yields it.
tui::eventMsg appendedEvent(const protocol::Node& node);

// The node at `sequence` (from 1) of chain "c", in turns of fourteen: a
// question, two thoughts, a read and its result, an edit and its result, a
// terminal command and its result, a background command's completion, a
// long message from another chain, a reply with markdown and a code block,
// a finished sub-agent and a context summary; the call ids repeat with the
// turn, so results pair with their calls.
protocol::Node conversationNode(int64_t sequence);

// The first `count` nodes.
std::vector<protocol::Node> conversation(int64_t count);

// The node at `sequence` of chain "d": the node of chain "c" there, moved.
protocol::Node besideNode(int64_t sequence);

// The nodes as a client decodes them from their JSON, sharing no content
// with `nodes` (copies of a node share its packed content).
std::vector<protocol::Node> decodedCopy(const std::vector<protocol::Node>& nodes);

// A client of 130x40 attached to chain "c" holding `nodes`, its timeline
// rendered whole and its frame drawn once. Chain "d", a sub-agent of "c" in
// the same session that is not on screen, holds `beside`.
std::unique_ptr<tui::Model> clientWith(std::vector<protocol::Node> nodes, std::vector<protocol::Node> beside = {});

}  // namespace ozmira::bench
