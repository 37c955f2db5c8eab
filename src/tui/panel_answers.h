#pragma once

// What a message is to the open panel's notice (state/panel_notice.h): the
// panel's own input, the answer to an action of certain panels, or neither.

#include <span>

#include "term/msg.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// A key, or a press that acts: the left button or a wheel notch (a
// release or a drag belongs to the press before it).
bool isPanelInput(const term::Msg& msg);

// The panels whose keys start the action `msg` answers; none for a message
// that answers no panel's action.
std::span<const mode> panelsAnswered(const term::Msg& msg);

}  // namespace ozmira::tui
