#pragma once

#include <optional>
#include <variant>

#include "protocol/line.h"
#include "protocol/records.h"

namespace ozmira::client {

// A pushed event the client acts on: "node.appended" gives a Node,
// "session.updated" a Session, "model.selected" a ModelSelection.
using RuntimeEvent = std::variant<protocol::Node, protocol::Session, protocol::ModelSelection>;

// The event's payload as its record, or nullopt when the client ignores the
// event: an unknown name, a payload that is absent or does not decode, a
// node without a chain id, a selection whose model id is 0. The payload is
// taken apart, not copied (a copy of a deeply nested value would recurse).
std::optional<RuntimeEvent> decodeEvent(protocol::Response&& event);

}  // namespace ozmira::client
