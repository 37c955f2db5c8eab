#pragma once

// Keys while a panel owns the screen: each mode's panel gets them; the
// sessions, help and shutdown panels are handled here.

#include "term/cmd.h"
#include "term/key.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Every key but Ctrl+C while the mode is not the main screen. A mode
// without a panel of its own closes like the help panel it shows; a value
// outside the modes leaves the state alone.
term::Cmd handleModalKey(Model& m, const term::KeyMsg& key);

}  // namespace ozmira::tui
