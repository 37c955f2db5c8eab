#pragma once

// The model-routes panel: purposes, providers and the highlighted
// provider's models side by side, a search line above them and a detail
// line below; without providers a card that leads to the provider form.
//
// Body rows: 0 search, 1 blank, 2 headers, 3 .. 3 + rows - 1 the columns,
// then a blank and the detail line. Every body line is cut at the body's
// width, never wrapped: on a small screen the columns are wider than it.

#include <string>

#include "tui/state/model.h"

namespace ozmira::tui {

// The whole screen with the panel in modelModalGeometryFor's rectangle.
std::string modelModalView(const Model& m);

// The no-provider card centred in a width x height box.
std::string modelProviderEmptyState(int width, int height);

}  // namespace ozmira::tui
