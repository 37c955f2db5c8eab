#pragma once

// Browsing the sidebar's recent conversations while no session is
// attached: Up and Down move the highlight and show the chain without
// attaching it, Enter resumes it (or stays on the New session row).

#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The highlight one row down (+1) or up (-1) over the New session row and
// the recent rows, wrapping.
void moveSidebarPreview(Model& m, int step);

// Shows the highlighted row: the New session row empties the view; a recent
// chain is put in view (unattached, the composer untouched) and its history
// loaded.
term::Cmd previewSidebarSelection(Model& m);

// Enter: resumes the highlighted recent chain, or starts afresh on the New
// session row. Nothing while a session is attached.
term::Cmd confirmSidebarPreview(Model& m);

}  // namespace ozmira::tui
