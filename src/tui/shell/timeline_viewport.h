#pragma once

// The timeline viewport of the main screen: its size and its content.

#include <chrono>

#include "tui/state/model.h"

namespace ozmira::tui {

// The composer's width and the viewport's size from the terminal size and
// the layout (the composer's extra rows included); the first call creates
// the viewport. A view that follows the end stays at it. Nothing while the
// size is unknown.
void resize(Model& m);

// Renders the chain in view into the viewport (nothing before it exists):
// a hint line above the text while older history is missing, the hits and
// line count stored, and the view kept at its end while following, else at
// its offset. What the view shows is rendered; the rest of a large change
// may wait for renderTimelineSlice.
void refreshViewport(Model& m);

// refreshViewport after older nodes were put in above the nodes in view:
// unless following, every line that was on screen stays on its row, the
// hint line's row taken by what now stands above them, whatever the hint
// line became and whatever the lines above and below still wait for.
void refreshViewportBelowOlderNodes(Model& m);

// Renders what waits to be rendered in view, after anything moved the view
// (a scroll, a jump); nothing when all there is rendered.
void settleTimelineView(Model& m);

// Renders waiting units of the timeline until `deadline` (at least one),
// the unit at the top of the view kept where it stands.
void renderTimelineSlice(Model& m, std::chrono::steady_clock::time_point deadline);

}  // namespace ozmira::tui
