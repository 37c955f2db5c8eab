#pragma once

// Following the end of the timeline, scrolling it, and counting the nodes
// that arrive while the user reads elsewhere. Nothing happens before the
// first window size has created the viewport.

#include <cstdint>
#include <string>

#include "tui/state/model.h"

namespace ozmira::tui {

// The most arrivals a chain's unread count holds.
inline constexpr int64_t kUnreadLimit = 999;

// One shown node arrived for the chain: counted as unread unless it is the
// chain in view and the view follows its end; for the chain in view the
// status line tells the count.
void recordTimelineArrival(Model& m, const std::string& chainID);

// followTail is whether the view sits at its bottom; the chain in view's
// unread count is forgotten when it does.
void syncTimelineFollowState(Model& m);

// Up (negative) or down by n lines.
void scrollTimelineLines(Model& m, int64_t n);
// A page up (-1) or down (+1).
void scrollTimelinePage(Model& m, int direction);
void scrollTimelineTop(Model& m);

// To the end, following it again; the unread count is forgotten.
void followLatestTimeline(Model& m);

}  // namespace ozmira::tui
