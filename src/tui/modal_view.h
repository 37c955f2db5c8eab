#pragma once

// The screen of the open panel, chosen by the state's mode.

#include <string>

#include "tui/kit/panel_frame.h"

namespace ozmira::tui {

class Model;

// The panel view for m.mode; a mode without a panel of its own shows the
// help panel. The status text of the panel's own keys and actions stands
// on its subtitle row (panel_notice.h), marked as the status line marks a
// failure.
std::string modalView(const Model& m);

// The rectangle the open panel lays itself out in.
modalRect panelRect(const Model& m);

}  // namespace ozmira::tui
