#pragma once

// A group of related tools (and the background-command completions merged
// into it) as one header row that expands into its members' rows.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tui/timeline/tool_rows.h"

namespace ozmira::tui {

using timelineExpansion = std::map<std::string, bool>;

std::string timelineExploreGroupKey(const std::vector<timelineTool>& tools,
                                    const std::vector<protocol::Node>& systemNodes);
// "READ ×2 · TERMINAL ×1": the members counted by label.
std::string timelineExploreGroupLabel(const std::vector<timelineTool>& tools,
                                      const std::vector<protocol::Node>& systemNodes);
std::string timelineToolGroupSummary(const std::vector<timelineTool>& tools);
std::string timelineExploreGroupSummary(const std::vector<timelineTool>& tools,
                                        const std::vector<protocol::Node>& systemNodes);

struct timelineGroupState {
  std::string glyph;
  text::Color color;
};
timelineGroupState timelineExploreGroupStatus(const std::vector<timelineTool>& tools,
                                              const std::vector<protocol::Node>& systemNodes, std::string_view glyph);

timelineLines renderTimelineToolGroupWithSystem(const std::vector<timelineTool>& tools,
                                                const std::vector<protocol::Node>& systemNodes, int width,
                                                const timelineExpansion& expanded, std::string_view focusKey,
                                                std::string_view glyph);

}  // namespace ozmira::tui
