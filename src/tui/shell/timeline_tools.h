#pragma once

// The expandable entries of the timeline (tool rows and the like, found in
// timelineHits) and the full or compact view.

#include <cstdint>
#include <string>

#include "tui/state/model.h"

namespace ozmira::tui {

// Full and compact view swapped; the focused entry forgotten.
void toggleTimelineViewMode(Model& m);

// Whether an entry of the current timeline has this key.
bool timelineToolKeyVisible(const Model& m, const std::string& key);

// Expands or folds the entry with this key; an expanded entry that is not
// wholly in view is scrolled to its first line. False for an empty key or
// one not in the timeline.
bool toggleTimelineTool(Model& m, const std::string& key);
// The focused entry when it is in the timeline, else the last entry.
bool toggleFocusedTimelineTool(Model& m);
// The entry whose lines hold this content line.
bool toggleTimelineToolAtRow(Model& m, int64_t line);

}  // namespace ozmira::tui
