#pragma once

// The keyboard's one entry point: Ctrl+C quits in every mode, a panel gets
// the keys while it is open, and the main screen binds, in this order, the
// two-press stop, the fixed keys (prompt history, timeline scrolling, the
// tool and view toggles), the sidebar preview, the command palette's keys
// while it shows rows, and the main keys (send or run a slash command, line
// feed, chain switching, the sessions panel); every other key edits the
// composer.

#include "term/cmd.h"
#include "term/key.h"
#include "tui/state/model.h"

namespace ozmira::tui {

term::Cmd handleKey(Model& m, const term::KeyMsg& key);

}  // namespace ozmira::tui
