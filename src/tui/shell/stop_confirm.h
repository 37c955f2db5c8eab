#pragma once

// Stopping the chain in view: the two-press stop (Esc on a working chain
// asks first, and a second Esc inside the window stops it) and "/stop".

#include <chrono>

#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

inline constexpr auto kStopConfirmWindow = std::chrono::seconds(2);

// The first press (or one at or after the window's end) arms the window and
// says so; a press strictly before its end sends "chain.stop" for the chain
// in view. Read from the state's monotonic clock.
term::Cmd handleWorkingChainEsc(Model& m);

// Sets busy and asks the runtime to stop the chain in view and its
// subagents, whether or not it is working.
term::Cmd stopFocusedChain(Model& m);

}  // namespace ozmira::tui
