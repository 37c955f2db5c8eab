#pragma once

// The body band's left column of conversations, and the frame the timeline
// is drawn in.

#include <string>
#include <string_view>

#include "protocol/records.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// "●" while working; else the trimmed, lower-cased status: done, success,
// finished, completed "✓"; error, failed "!"; closed, archived, canceled,
// cancelled "-"; anything else "○".
std::string chainStatusMarker(bool working, const protocol::Chain& chain);

// Exactly `height` lines of exactly `width` cells: headings, the
// "New session" row, then one row per chain (currentSessionChains, else
// resumeRootChoices, conversations.h) from row 5 on. It never scrolls:
// rows past the height are not shown, nor built.
std::string sidebarView(const Model& m, int width, int height);

// `content` in a rounded frame titled " Activity " with the follow or
// scroll badge: max(height, 3) lines of max(width, 4) cells; content lines
// are cut to the inner width and the frame's rows.
std::string activityFrame(const Model& m, std::string_view content, int width, int height);

}  // namespace ozmira::tui
