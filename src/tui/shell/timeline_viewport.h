#pragma once

// The timeline viewport of the main screen: its size and its content.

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
// its offset.
void refreshViewport(Model& m);

}  // namespace ozmira::tui
