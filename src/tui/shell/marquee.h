#pragma once

// The title marquee: the label of the chain in view scrolls sideways, one
// column per animation tick, in the header and in the sidebar's focused row
// when it is wider than its room. One offset, sidebarTitleOffset, serves
// both; the header's room is headerTitleLimit (header.h).

#include <string>

#include "tui/state/model.h"

namespace ozmira::tui {

// Restarts the marquee when chainID is another chain than the one the
// offset belongs to.
void resetSidebarMarquee(Model& m, const std::string& chainID);

// The label of the chain in view among the attached session's chains;
// empty without a session, a chain in view, or when it is not listed.
std::string focusedSidebarTitle(const Model& m);
// What the sidebar draws before that label: the indent of its depth, its
// spinner or status glyph, two blanks. Empty when the title is.
std::string focusedSidebarPrefix(const Model& m);
// The label of the chain in view for the header, or "new session".
std::string focusedHeaderTitle(const Model& m);

// The focused sidebar title is wider than its room in the sidebar (never
// without a sidebar).
bool sidebarTitleOverflows(const Model& m);
// The header title is wider than headerTitleLimit.
bool headerTitleOverflows(const Model& m);

}  // namespace ozmira::tui
