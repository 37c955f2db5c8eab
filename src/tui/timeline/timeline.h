#pragma once

// The conversation timeline of one chain: its text for the viewport and
// the click targets of its expandable entries.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.h"
#include "tui/timeline/timeline_units.h"
#include "tui/timeline/tool_rows.h"
#include "tui/timeline/view_mode.h"

namespace ozmira::tui {

// The rendered timeline: lines joined by "\n" and the line ranges of its
// expandable entries.
struct timelineRender {
  std::string text;
  std::vector<timelineHit> hits;
};

// The glyph running tools show: the spinner's, or "◆" when it is empty.
std::string_view timelineSpinnerGlyph(std::string_view spinner);
// The width units are rendered at: at least 20.
int timelineRenderWidth(int width);

// One unit's lines and hits by its kind: thoughts, a message, summary or
// system entry, one tool row, or a group. `width` and `glyph` as above.
timelineLines renderTimelineUnit(const timelineUnit& unit, int width, const std::map<std::string, bool>& expanded,
                                 std::string_view focusKey, std::string_view glyph);

// The chain's nodes as text: every unit's lines, one empty line between
// two units that have lines.
timelineRender renderTimelineStateMode(const std::vector<protocol::Node>& nodes, int width,
                                       const std::map<std::string, bool>& expanded, std::string_view focusKey,
                                       std::string_view spinner, timelineViewMode view);

}  // namespace ozmira::tui
