/*
 * Draws a run of tool calls, with optional system command nodes, as one group that opens and
 * closes. Both kinds are first reduced to a common member record, tools before system nodes, and
 * the key, label, summary and status are all computed from that list. The summary code relies on
 * this order to find where the tools end. Rendering writes a header line, then, only if the
 * group's key is marked open, each member's own lines with their click ranges moved to their place
 * in the group.
 */
#include "tui/timeline/tool_groups.h"

#include <algorithm>

#include "base/format.h"
#include "tui/kit/json_text.h"
#include "tui/kit/palette.h"
#include "tui/timeline/timeline_entries.h"
#include "tui/timeline/timeline_values.h"

namespace ozmira::tui {
namespace {

// Used both to choose which tools get a detail and to choose which ones are named in the summary,
// so the two stay in step.
constexpr size_t kDescribedTools = 3;
constexpr size_t kDescribedCommands = 2;

bool systemNodeOK(const protocol::Node& node) {
  const std::string status = firstText(node.Content, {"status"});
  // A status text settles the matter alone, and exit_code is read only without one. "Success" in
  // any case passes, also with more text after it.
  if (!status.empty()) {
    const std::string lower = base::toLower(status);
    return lower.starts_with("success");
  }
  // A null or non-numeric exit_code reads as 0 and so counts as ok.
  return anyInt(valueAt(node.Content, "exit_code")) == 0;
}

struct memberCounts {
  size_t running = 0, ok = 0, failed = 0;
};

memberCounts countMembers(const std::vector<timelineGroupMember>& members, bool systems) {
  memberCounts c;
  for (const auto& m : members) {
    // The tool summary leaves system members out of its counts, while the group's status includes
    // them.
    if (m.system && !systems) continue;
    (m.state == timelineGroupMember::running ? c.running : m.state == timelineGroupMember::failed ? c.failed : c.ok)++;
  }
  return c;
}

std::string joinDots(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? " · " : "") + parts[i];
  return out;
}

std::vector<timelineGroupMember> membersOf(const std::vector<timelineTool>& tools,
                                           const std::vector<protocol::Node>& systemNodes) {
  std::vector<timelineGroupMember> members;
  members.reserve(tools.size() + systemNodes.size());
  for (size_t i = 0; i < tools.size(); ++i) {
    // The first tool's family decides for the whole group whether details are made. front() is
    // valid here because the loop runs only when there are tools.
    members.push_back(timelineGroupToolMember(tools[i], timelineGroupSummarises(tools.front().Family, i)));
  }
  for (const auto& node : systemNodes) members.push_back(timelineGroupSystemMember(node));
  return members;
}

// The tools' part of the summary: the first three described, then the
// tools counted by status.
std::string toolPartOf(const std::vector<timelineGroupMember>& members) {
  // Tools come first, so a system member at the front means there are none.
  if (members.empty() || members.front().system) return {};
  std::vector<std::string> described;
  size_t tools = 0;
  for (const auto& m : members) {
    if (m.system) break;
    // Counting goes on past the third tool, because the total is needed for "+N more".
    if (tools++ >= kDescribedTools) continue;
    // tools was already raised above, so tools - 1 is this member's index.
    const bool bySummary = timelineGroupSummarises(members.front().family, tools - 1);
    described.push_back(bySummary ? firstNonEmpty({m.detail.value_or(""), m.label}) : m.label);
  }
  std::string out = joinDots(described);
  if (tools > kDescribedTools) out += " · +" + std::to_string(tools - kDescribedTools) + " more";
  const memberCounts c = countMembers(members, false);
  std::vector<std::string> counts;
  if (c.running) counts.push_back(std::to_string(c.running) + " running");
  if (c.ok) counts.push_back(std::to_string(c.ok) + " ok");
  if (c.failed) counts.push_back(std::to_string(c.failed) + " failed");
  // At least one tool exists here, so counts is not empty. Four tools A to D with D unfinished
  // give "A · B · C · +1 more · 1 running · 3 ok".
  return out + " · " + joinDots(counts);
}

std::string summaryOf(const std::vector<timelineGroupMember>& members) {
  const std::string toolPart = toolPartOf(members);
  std::vector<std::string> commands;
  size_t systems = 0;
  for (const auto& m : members) {
    if (!m.system) continue;
    // Names the first two commands and counts the rest: three commands a, b and c give "a · b · +1
    // more".
    if (systems++ < kDescribedCommands) commands.push_back(m.detail.value_or(""));
  }
  if (systems == 0) return toolPart;
  std::string commandPart = joinDots(commands);
  if (systems > kDescribedCommands) commandPart += " · +" + std::to_string(systems - kDescribedCommands) + " more";
  return toolPart.empty() ? commandPart : toolPart + " · " + commandPart;
}

std::string labelOf(const std::vector<timelineGroupMember>& members) {
  // A list rather than a map, so labels appear in the order they were first met. Tools A, B, A and
  // two system nodes give "A ×2 · B ×1 · TERMINAL ×2".
  std::vector<std::pair<std::string_view, size_t>> counts;
  auto add = [&](std::string_view label, size_t n) {
    for (auto& [l, c] : counts) {
      if (l == label) {
        c += n;
        return;
      }
    }
    counts.emplace_back(label, n);
  };
  size_t systems = 0;
  for (const auto& m : members) {
    if (m.system) {
      ++systems;
    } else {
      add(m.label, 1);
    }
  }
  // Added last, so the terminal count follows the tools; a tool already labelled "TERMINAL" shares
  // its entry.
  if (systems) add("TERMINAL", systems);
  std::vector<std::string> parts;
  for (const auto& [label, n] : counts) parts.push_back(std::string(label) + " ×" + std::to_string(n));
  return joinDots(parts);
}

// A running member outranks a failure, so the failure mark appears only once nothing runs.
// Failures are orange beside at least one success and red without any. An empty group reads as
// done.
timelineGroupState statusOf(const std::vector<timelineGroupMember>& members, std::string_view glyph) {
  const memberCounts c = countMembers(members, true);
  if (c.running) return {std::string(glyph), colorOrange};
  if (c.failed) return {"!", c.ok ? colorOrange : colorRed};
  return {"✓", colorGreen};
}

}  // namespace

bool timelineKeyExpanded(const timelineExpansion& expanded, const std::string& key) {
  const auto it = expanded.find(key);
  // A key that is absent counts as closed, just like one stored as false.
  return it != expanded.end() && it->second;
}

timelineGroupMember timelineGroupToolMember(const timelineTool& tool, bool summarised) {
  timelineGroupMember m;
  // A tool without a result is still running; failure can only be judged once the result is there.
  m.state = !tool.Result                       ? timelineGroupMember::running
            : timelineNodeFailed(*tool.Result) ? timelineGroupMember::failed
                                               : timelineGroupMember::ok;
  m.key = tool.Key;
  m.family = tool.Family;
  m.label = timelineToolLabel(tool);
  // detail stays unset for other members, and the summary then names them by label.
  if (summarised) m.detail = timelineToolSummary(tool);
  return m;
}

timelineGroupMember timelineGroupSystemMember(const protocol::Node& node) {
  timelineGroupMember m;
  m.system = true;
  // System nodes are either ok or failed here, never running.
  m.state = systemNodeOK(node) ? timelineGroupMember::ok : timelineGroupMember::failed;
  m.key = systemTimelineKey(node);
  const auto& c = node.Content;
  // Takes "command", then "cmd", then a fixed phrase, and keeps one sanitised line so that the
  // summary stays on one row.
  m.detail = firstLine(firstNonEmpty({firstText(c, {"command"}), firstText(c, {"cmd"}), "background command"}));
  return m;
}

bool timelineGroupSummarises(std::string_view firstFamily, size_t index) {
  return index < kDescribedTools && (firstFamily == "edit" || firstFamily == "write");
}

// Narrower than the group because the renderer puts an indent before these lines. A width of 80
// gives 78, and anything under 10 gives 8.
int timelineGroupSystemWidth(int width) { return std::max(width - 2, 8); }

// Built from the first member alone, so a group keeps its open state and focus while further
// members join at the end. A different first member makes a different key.
std::string timelineToolGroupKey(const std::vector<timelineGroupMember>& members) {
  if (members.empty()) return "tool-group:explore";
  const timelineGroupMember& first = members.front();
  if (first.system) return "tool-group:explore:" + first.key;
  return "tool-group:" + timelineToolGroupFamily(first.family) + ":" + first.key;
}

std::string timelineToolGroupHeader(const std::vector<timelineGroupMember>& members, bool open,
                                    std::string_view glyph) {
  const timelineGroupState state = statusOf(members, glyph);
  std::string header = text::Style().foreground(state.color).bold(true).render(state.glyph) + "  " +
                       text::Style().foreground(colorText).bold(true).render(timelineRowText(labelOf(members))) +
                       dimStyle.render(std::string("   ") + (open ? "▾" : "▸") + " group");
  // An open group shows its members below, so the summary is left out.
  if (!open) header += "   " + mutedStyle.render(timelineRowText(summaryOf(members)));
  return header;
}

std::string timelineExploreGroupKey(const std::vector<timelineTool>& tools,
                                    const std::vector<protocol::Node>& systemNodes) {
  return timelineToolGroupKey(membersOf(tools, systemNodes));
}

std::string timelineExploreGroupLabel(const std::vector<timelineTool>& tools,
                                      const std::vector<protocol::Node>& systemNodes) {
  return labelOf(membersOf(tools, systemNodes));
}

// With no system nodes passed, only the tool part can exist.
std::string timelineToolGroupSummary(const std::vector<timelineTool>& tools) { return toolPartOf(membersOf(tools, {})); }

std::string timelineExploreGroupSummary(const std::vector<timelineTool>& tools,
                                        const std::vector<protocol::Node>& systemNodes) {
  return summaryOf(membersOf(tools, systemNodes));
}

timelineGroupState timelineExploreGroupStatus(const std::vector<timelineTool>& tools,
                                              const std::vector<protocol::Node>& systemNodes, std::string_view glyph) {
  return statusOf(membersOf(tools, systemNodes), glyph);
}

timelineLines renderTimelineToolGroupWithSystem(const std::vector<timelineTool>& tools,
                                                const std::vector<protocol::Node>& systemNodes, int width,
                                                const timelineExpansion& expanded, std::string_view focusKey,
                                                std::string_view glyph) {
  const std::vector<timelineGroupMember> members = membersOf(tools, systemNodes);
  const std::string key = timelineToolGroupKey(members);
  const bool open = timelineKeyExpanded(expanded, key);
  timelineLines out;
  out.lines.push_back(timelineToolLine(timelineToolGroupHeader(members, open, glyph), width, 0, focusKey == key));
  out.hits.push_back({key, 0, 0});
  if (!open) return out;
  auto append = [&](timelineLines member, std::string_view prefix) {
    const auto base = static_cast<int64_t>(out.lines.size());
    for (auto& line : member.lines) out.lines.push_back(std::string(prefix) + line);
    for (auto& hit : member.hits) out.hits.push_back({std::move(hit.Key), hit.StartLine + base, hit.EndLine + base});
  };
  // Same order as membersOf, so the rows follow the order in which the header describes them.
  for (const auto& tool : tools) {
    append(renderTimelineTool(width, kGroupMemberDepth, timelineKeyExpanded(expanded, tool.Key), focusKey, glyph, tool), "");
  }
  for (const auto& node : systemNodes) {
    // The prefix changes only the text of the lines, not their number, so the line numbers in the
    // hits still fit.
    append(renderSystemTimelineNode(timelineGroupSystemWidth(width), expanded, focusKey, node), kGroupSystemIndent);
  }
  return out;
}

}  // namespace ozmira::tui
