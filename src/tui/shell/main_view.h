#pragma once

// The main screen: header, body (sidebar and timeline frame), composer and
// footer, stacked as mainGeometryFor places them.

#include <string>

#include "tui/kit/layout.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The layout for the state's terminal size and composer rows.
mainGeometry mainGeometryOf(const Model& m);

// The body band: exactly g.bodyHeight lines; the sidebar, a rule and the
// timeline frame side by side when g has a sidebar, else the frame alone.
std::string bodyView(const Model& m, const mainGeometry& g);

// The card shown while the focused chain has no nodes, centred in a
// width x height area; a card larger than the area is returned whole.
std::string emptyState(const Model& m, int width, int height);

// The whole main screen fitted to m.width x m.height. For a state whose
// size is known and with no panel open.
std::string mainView(const Model& m);

}  // namespace ozmira::tui
