#pragma once

// The conversation timeline of one chain: its text for the viewport and
// what the rest of the shell asks of its tool nodes.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.h"
#include "tui/timeline/view_mode.h"

namespace ozmira::tui {

// The rendered timeline: lines joined by "\n" and the line ranges of its
// expandable entries.
struct timelineRender {
  std::string text;
  std::vector<timelineHit> hits;
};

// The chain's nodes as text: each node with text (its plain text, wrapped to
// the width, at least 20) is one unit, units separated by one empty line;
// compact view leaves out the tool nodes and the nodes of hidden tools.
// Plain units have no expandable entries.
timelineRender renderTimelineStateMode(const std::vector<protocol::Node>& nodes, int width,
                                       const std::map<std::string, bool>& expanded, std::string_view focusKey,
                                       std::string_view spinner, timelineViewMode view);

// The call id of a tool node: the first non-blank of its content's
// "call_id" and "tool_call_id", else its metadata's "call_id" text,
// trimmed; empty when there is none.
std::string timelineCallID(const protocol::Node& node);

// A call of a tool the timeline never shows (and its result, unless the
// result reports a failure).
bool hiddenTimelineNode(const protocol::Node& node);

// Whether a shown tool call of the list has no result yet.
bool chainHasRunningTool(const std::vector<protocol::Node>& nodes);

}  // namespace ozmira::tui
