#pragma once

// A group of related tools (and the background-command completions merged
// into it) as one header row that expands into its members' rows.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/timeline/tool_rows.h"

namespace ozmira::tui {

using timelineExpansion = std::map<std::string, bool>;

// Whether the key is marked open.
bool timelineKeyExpanded(const timelineExpansion& expanded, const std::string& key);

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

// What a group's header reads of one member: tools first, then the
// background-command completions, as the group draws them.
struct timelineGroupMember {
  enum status : uint8_t { running, ok, failed };
  bool system = false;
  status state = ok;
  std::string key;     // the member's own key
  std::string family;  // a tool's family
  std::string label;   // a tool's label
  // A tool's summary, made only for the members the header describes;
  // the first line of a completion's command.
  std::optional<std::string> detail;
};
// `summarised` makes the tool's summary as well.
timelineGroupMember timelineGroupToolMember(const timelineTool& tool, bool summarised);
timelineGroupMember timelineGroupSystemMember(const protocol::Node& node);
// Whether the header describes the tool at `index` among the tools by its
// summary: one of the first three of a group that edits or writes.
bool timelineGroupSummarises(std::string_view firstFamily, size_t index);
std::string timelineToolGroupKey(const std::vector<timelineGroupMember>& members);
// The header row's content before it is framed: status glyph, the counted
// labels, the toggle and, closed, the summary.
std::string timelineToolGroupHeader(const std::vector<timelineGroupMember>& members, bool open,
                                    std::string_view glyph);
// The depth and width members' rows are drawn at, and the prefix of a
// completion's rows.
inline constexpr int kGroupMemberDepth = 1;
int timelineGroupSystemWidth(int width);
inline constexpr std::string_view kGroupSystemIndent = "  ";

timelineLines renderTimelineToolGroupWithSystem(const std::vector<timelineTool>& tools,
                                                const std::vector<protocol::Node>& systemNodes, int width,
                                                const timelineExpansion& expanded, std::string_view focusKey,
                                                std::string_view glyph);

}  // namespace ozmira::tui
