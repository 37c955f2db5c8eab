#pragma once

// Which conversation the shell shows: the attached session (or none) and
// the chain in view, and moving between a session's chains.

#include <optional>
#include <string>
#include <string_view>

#include "protocol/records.h"
#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Moves the focus: the composer's content is kept as the old
// conversation's draft and the new one's draft comes back; the view
// follows the new chain's end and its unread count is forgotten. Neither
// re-renders nor loads history; callers do.
void setConversation(Model& m, const std::optional<protocol::Session>& session, const std::string& chainID);

// Tab (+1) and Shift+Tab (-1): the next or previous chain of the attached
// session's tree, wrapping; a chain in view outside the tree counts as its
// first. Refused with a status while busy or without a session.
term::Cmd switchChain(Model& m, int step);

// Focuses one chain of a session and shows `status` (when not empty). The
// stored nodes are drawn at once; a chain other than the one in view has
// its history reloaded.
term::Cmd focusSessionChain(Model& m, const std::optional<protocol::Session>& session, const protocol::Chain& chain,
                            std::string_view status);

}  // namespace ozmira::tui
