#pragma once

// The node store fed by the runtime's pushed events, and what follows from
// them: the chains' working marks, the sessions, the model selection, and
// the one reload per chain when an event shows its stored list to be
// incomplete (a gap in the sequences, or a tool result whose call is
// missing).

#include <optional>
#include <string>
#include <string_view>

#include "client/events.h"
#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The chain to reload because of this event, from the store as held before
// it: a node whose sequence jumps past the stored largest + 1 (when that is
// above 0), or a tool result whose call id no stored call carries. Empty
// otherwise.
std::string eventHistoryReconcileChain(const Model& m, const client::RuntimeEvent& event);

// Applies one pushed event; true asks the caller to reload the chain list
// (a node of an unknown chain, or a change of the chain topology) through
// beginChainsReload.
bool handleEvent(Model& m, client::RuntimeEvent event);

// The reload of the chain list that events ask for, at most one in flight:
// a second request while one runs marks the list for one more reload when
// it returns. None without a transport.
term::Cmd beginChainsReload(Model& m);

// The reload of one chain, at most one in flight: a second request while
// one runs marks the chain for one more reload when it returns. None for a
// blank id or without a transport.
term::Cmd beginHistoryReconcile(Model& m, std::string_view chainID);

// The chain's working mark from the node's type: set by a message, thinking
// or tool node, deleted by a reply or a system event that closes the chain.
void updateWorkingFromNode(Model& m, const protocol::Node& node);

// Records the oldest stored sequence of the chain (deleted when it has no
// nodes) and whether its history is complete.
void recordHistoryBounds(Model& m, const std::string& chainID, bool complete);

// Replaces the session of the same id in place, or appends it.
void upsertSession(Model& m, const protocol::Session& session);

}  // namespace ozmira::tui
