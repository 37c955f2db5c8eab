#pragma once

// The conversation timeline of one chain: its text for the viewport and
// what the rest of the shell asks of its tool nodes.

#include <map>
#include <optional>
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

// One node's unit: its lines and the line ranges of its expandable entries,
// counted from the unit's first line.
struct timelineUnit {
  std::vector<std::string> lines;
  std::vector<timelineHit> hits;
};

// The node's unit: its plain text wrapped to the width (at least 20); none
// for a node without text, a hidden tool's, and in compact view a tool
// node. Plain units have no expandable entries.
std::optional<timelineUnit> renderTimelineUnit(const protocol::Node& node, int width, timelineViewMode view);

// The chain's nodes as text: the nodes' units (renderTimelineUnit) with one
// empty line between two of them.
timelineRender renderTimelineStateMode(const std::vector<protocol::Node>& nodes, int width,
                                       const std::map<std::string, bool>& expanded, std::string_view focusKey,
                                       std::string_view spinner, timelineViewMode view);

// The node's display text: its plain text, sanitised; a system text longer
// than 900 cells, a thinking text past 1400, a tool call past 700 or a tool
// result past 900 is cut there and followed by a line that points to the
// activity panel.
std::string timelineNodeText(const protocol::Node& node);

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
