#pragma once

// Which conversation the shell shows: the attached session (or none) and
// the chain in view.

#include <optional>
#include <string>

#include "protocol/records.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Moves the focus: the composer's content is kept as the old
// conversation's draft and the new one's draft comes back; the view
// follows the new chain's end and its unread count is forgotten. Neither
// re-renders nor loads history; callers do.
void setConversation(Model& m, const std::optional<protocol::Session>& session, const std::string& chainID);

}  // namespace ozmira::tui
