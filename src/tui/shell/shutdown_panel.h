#pragma once

// The shutdown panel ("/shutdown"): asks before the shared daemon is told
// to stop.

#include <string>

#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The default panel rectangle lowered to at most 70 x 18 and centred again;
// drawing and clicks use the same one.
modalRect shutdownModalGeometryFor(int screenWidth, int screenHeight);

// The whole screen with the question, the explanation and the two buttons
// centred on one another.
std::string shutdownModalView(const Model& m);

}  // namespace ozmira::tui
