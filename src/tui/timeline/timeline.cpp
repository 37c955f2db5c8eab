/*
 * Draws a chain's nodes from scratch on each call, keeping no state between calls. Nodes are
 * grouped into units, each unit is drawn with hits counted from its own first line, and the loop
 * joins the lines and shifts the hits to match. Width and glyph are normalised once before that
 * loop; renderTimelineUnit takes both as given, so a direct caller must normalise them first.
 */
#include "tui/timeline/timeline.h"

#include <algorithm>

#include "text/lines.h"
#include "tui/timeline/timeline_entries.h"
#include "tui/timeline/tool_groups.h"

namespace ozmira::tui {
namespace {

constexpr int kMinTimelineWidth = 20;

}  // namespace

// The result views the caller's buffer or a literal, so it must not outlive the spinner's text.
std::string_view timelineSpinnerGlyph(std::string_view spinner) { return spinner.empty() ? "◆" : spinner; }

int timelineRenderWidth(int width) { return std::max(width, kMinTimelineWidth); }

timelineLines renderTimelineUnit(const timelineUnit& unit, int width, const std::map<std::string, bool>& expanded,
                                 std::string_view focusKey, std::string_view glyph) {
  if (!unit.Thoughts.empty()) return {renderTimelineThoughts(unit.Thoughts, width), {}};
  if (unit.HasNode) {
    if (unit.Node.NodeType == "summary") return renderTimelineSummaryNode(width, expanded, focusKey, unit.Node);
    if (unit.Node.NodeType == "system") return renderSystemTimelineNode(width, expanded, focusKey, unit.Node);
    return {renderRegularTimelineNode(width, unit.Node), {}};
  }
  if (unit.Tools.size() == 1 && unit.SystemNodes.empty()) {
    const timelineTool& tool = unit.Tools.front();
    // A key absent from the map counts as collapsed.
    const auto it = expanded.find(tool.Key);
    return renderTimelineTool(width, 0, it != expanded.end() && it->second, focusKey, glyph, tool);
  }
  if (unit.Tools.empty() && unit.SystemNodes.size() == 1) {
    return renderSystemTimelineNode(width, expanded, focusKey, unit.SystemNodes.front());
  }
  // One tool with one system node already makes a group, since the single-entry cases above need
  // the other list empty.
  if (unit.Tools.size() + unit.SystemNodes.size() >= 2) {
    return renderTimelineToolGroupWithSystem(unit.Tools, unit.SystemNodes, width, expanded, focusKey, glyph);
  }
  return {};
}

timelineRender renderTimelineStateMode(const std::vector<protocol::Node>& nodes, int width,
                                       const std::map<std::string, bool>& expanded, std::string_view focusKey,
                                       std::string_view spinner, timelineViewMode view) {
  const int w = timelineRenderWidth(width);
  const std::string_view glyph = timelineSpinnerGlyph(spinner);
  // Compact filtering comes before grouping, so units form only from the nodes that remain.
  const auto units = view == timelineViewCompact ? timelineUnits(filterCompactTimelineNodes(nodes)) : timelineUnits(nodes);
  std::vector<std::string> lines;
  timelineRender out;
  for (const auto& unit : units) {
    timelineLines rendered = renderTimelineUnit(unit, w, expanded, focusKey, glyph);
    // Skipped ahead of the separator, so a unit without lines leaves no stray gap.
    if (rendered.lines.empty()) continue;
    if (!lines.empty()) lines.emplace_back();
    // Taken after the separator is added: with 3 lines held, the gap makes 4, and a hit starting
    // at 0 moves to 4.
    const auto base = static_cast<int64_t>(lines.size());
    for (auto& hit : rendered.hits) out.hits.push_back({std::move(hit.Key), hit.StartLine + base, hit.EndLine + base});
    for (auto& line : rendered.lines) lines.push_back(std::move(line));
  }
  out.text = text::joinLines(lines);
  return out;
}

}  // namespace ozmira::tui
