#pragma once

// The timeline entries that are not tools: messages, thinking, summaries
// and system events, each as its text wrapped to the width.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.h"
#include "tui/timeline/tool_rows.h"

namespace ozmira::tui {

// "system:" and the node key.
std::string systemTimelineKey(const protocol::Node& node);

std::vector<std::string> renderTimelineThoughts(const std::vector<protocol::Node>& thoughts, int width);
timelineLines renderTimelineSummaryNode(int width, const std::map<std::string, bool>& expanded,
                                        std::string_view focusKey, const protocol::Node& node);
timelineLines renderSystemTimelineNode(int width, const std::map<std::string, bool>& expanded,
                                       std::string_view focusKey, const protocol::Node& node);
std::vector<std::string> renderRegularTimelineNode(int width, const protocol::Node& node);

}  // namespace ozmira::tui
