#pragma once

// The sessions panel (Ctrl+R): the chains a session can be resumed at.

#include <vector>

#include "protocol/records.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The chains with a session id that are not main, in the runtime's order.
std::vector<protocol::Chain> resumeChoices(const Model& m);

}  // namespace ozmira::tui
