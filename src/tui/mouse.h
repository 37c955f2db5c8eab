#pragma once

// Mouse events: a left press and the vertical wheel act, everything else
// is ignored. On the main screen a click is placed by the main layout: the
// header's model area, the sidebar's rows, the timeline's entries, the
// palette's rows, the attachment rows and the composer box; the wheel
// scrolls the timeline. In a panel a press inside its frame, as drawn, goes
// to the panel's handler in body coordinates (three columns right of the
// frame's left edge, five rows below its top); the wheel moves the open
// panel's list.

#include "term/cmd.h"
#include "term/mouse.h"
#include "tui/state/model.h"

namespace ozmira::tui {

term::Cmd handleMouse(Model& m, const term::MouseMsg& mouse);

}  // namespace ozmira::tui
