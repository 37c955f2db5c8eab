#pragma once

// Mouse events: a left press and the vertical wheel act, everything else
// is ignored. On the main screen the header's model area opens the
// model-routes panel; in a panel a press or notch inside its rectangle goes
// to the panel's handler in body coordinates (three columns right of the
// frame's left edge, five rows below its top).

#include "term/cmd.h"
#include "term/mouse.h"
#include "tui/state/model.h"

namespace ozmira::tui {

term::Cmd handleMouse(Model& m, const term::MouseMsg& mouse);

}  // namespace ozmira::tui
