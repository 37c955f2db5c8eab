#pragma once

// Paging in a chain's older history: while the timeline sits at its top and
// the chain in view is not known to be complete, the page before its oldest
// stored node is asked for, one request per chain at a time.

#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The request of the page before the chain in view's oldest stored node;
// none unless the view is at its top, and none while the chain is complete,
// loading a page or reloading. A chain whose oldest stored sequence is 1 or
// less is marked complete instead.
term::Cmd maybeLoadOlderHistory(Model& m);

}  // namespace ozmira::tui
