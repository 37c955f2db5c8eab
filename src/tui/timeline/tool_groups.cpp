#include "tui/timeline/tool_groups.h"

#include "base/format.h"
#include "tui/kit/json_text.h"
#include "tui/kit/palette.h"
#include "tui/timeline/timeline_entries.h"
#include "tui/timeline/timeline_values.h"

namespace ozmira::tui {
namespace {

constexpr size_t kDescribedTools = 3;
constexpr size_t kDescribedCommands = 2;

bool expandedIn(const timelineExpansion& expanded, const std::string& key) {
  const auto it = expanded.find(key);
  return it != expanded.end() && it->second;
}

bool systemNodeOK(const protocol::Node& node) {
  const std::string status = firstText(node.Content, {"status"});
  if (!status.empty()) {
    const std::string lower = base::toLower(status);
    return lower.starts_with("success");
  }
  return anyInt(valueAt(node.Content, "exit_code")) == 0;
}

struct toolCounts {
  size_t running = 0, ok = 0, failed = 0;
};

toolCounts countTools(const std::vector<timelineTool>& tools) {
  toolCounts c;
  for (const auto& t : tools) {
    if (!t.Result) {
      ++c.running;
    } else if (timelineNodeFailed(*t.Result)) {
      ++c.failed;
    } else {
      ++c.ok;
    }
  }
  return c;
}

std::string joinDots(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? " · " : "") + parts[i];
  return out;
}

}  // namespace

std::string timelineExploreGroupKey(const std::vector<timelineTool>& tools,
                                    const std::vector<protocol::Node>& systemNodes) {
  if (!tools.empty()) return "tool-group:" + timelineToolGroupFamily(tools.front().Family) + ":" + tools.front().Key;
  if (!systemNodes.empty()) return "tool-group:explore:" + systemTimelineKey(systemNodes.front());
  return "tool-group:explore";
}

std::string timelineExploreGroupLabel(const std::vector<timelineTool>& tools,
                                      const std::vector<protocol::Node>& systemNodes) {
  std::vector<std::pair<std::string, size_t>> counts;
  auto add = [&](const std::string& label, size_t n) {
    for (auto& [l, c] : counts) {
      if (l == label) {
        c += n;
        return;
      }
    }
    counts.emplace_back(label, n);
  };
  for (const auto& t : tools) add(timelineToolLabel(t), 1);
  if (!systemNodes.empty()) add("TERMINAL", systemNodes.size());
  std::vector<std::string> parts;
  for (const auto& [label, n] : counts) parts.push_back(label + " ×" + std::to_string(n));
  return joinDots(parts);
}

std::string timelineToolGroupSummary(const std::vector<timelineTool>& tools) {
  if (tools.empty()) return {};
  const bool bySummary = tools.front().Family == "edit" || tools.front().Family == "write";
  std::vector<std::string> described;
  for (size_t i = 0; i < tools.size() && i < kDescribedTools; ++i) {
    described.push_back(bySummary ? firstNonEmpty({timelineToolSummary(tools[i]), timelineToolLabel(tools[i])})
                                   : timelineToolLabel(tools[i]));
  }
  std::string out = joinDots(described);
  if (tools.size() > kDescribedTools) out += " · +" + std::to_string(tools.size() - kDescribedTools) + " more";
  const toolCounts c = countTools(tools);
  std::vector<std::string> counts;
  if (c.running) counts.push_back(std::to_string(c.running) + " running");
  if (c.ok) counts.push_back(std::to_string(c.ok) + " ok");
  if (c.failed) counts.push_back(std::to_string(c.failed) + " failed");
  return out + " · " + joinDots(counts);
}

std::string timelineExploreGroupSummary(const std::vector<timelineTool>& tools,
                                        const std::vector<protocol::Node>& systemNodes) {
  const std::string toolPart = timelineToolGroupSummary(tools);
  if (systemNodes.empty()) return toolPart;
  std::vector<std::string> commands;
  for (size_t i = 0; i < systemNodes.size() && i < kDescribedCommands; ++i) {
    const auto& c = systemNodes[i].Content;
    commands.push_back(firstLine(firstNonEmpty({firstText(c, {"command"}), firstText(c, {"cmd"}), "background command"})));
  }
  std::string commandPart = joinDots(commands);
  if (systemNodes.size() > kDescribedCommands) {
    commandPart += " · +" + std::to_string(systemNodes.size() - kDescribedCommands) + " more";
  }
  return toolPart.empty() ? commandPart : toolPart + " · " + commandPart;
}

timelineGroupState timelineExploreGroupStatus(const std::vector<timelineTool>& tools,
                                              const std::vector<protocol::Node>& systemNodes, std::string_view glyph) {
  toolCounts c = countTools(tools);
  for (const auto& n : systemNodes) (systemNodeOK(n) ? c.ok : c.failed)++;
  if (c.running) return {std::string(glyph), colorOrange};
  if (c.failed) return {"!", c.ok ? colorOrange : colorRed};
  return {"✓", colorGreen};
}

timelineLines renderTimelineToolGroupWithSystem(const std::vector<timelineTool>& tools,
                                                const std::vector<protocol::Node>& systemNodes, int width,
                                                const timelineExpansion& expanded, std::string_view focusKey,
                                                std::string_view glyph) {
  const std::string key = timelineExploreGroupKey(tools, systemNodes);
  const bool open = expandedIn(expanded, key);
  const timelineGroupState state = timelineExploreGroupStatus(tools, systemNodes, glyph);
  std::string header = text::Style().foreground(state.color).bold(true).render(state.glyph) + "  " +
                       text::Style().foreground(colorText).bold(true).render(
                           timelineRowText(timelineExploreGroupLabel(tools, systemNodes))) +
                       dimStyle.render(std::string("   ") + (open ? "▾" : "▸") + " group");
  if (!open) header += "   " + mutedStyle.render(timelineRowText(timelineExploreGroupSummary(tools, systemNodes)));
  timelineLines out;
  out.lines.push_back(timelineToolLine(header, width, 0, focusKey == key));
  out.hits.push_back({key, 0, 0});
  if (!open) return out;
  auto append = [&](timelineLines member, std::string_view prefix) {
    const auto base = static_cast<int64_t>(out.lines.size());
    for (auto& line : member.lines) out.lines.push_back(std::string(prefix) + line);
    for (auto& hit : member.hits) out.hits.push_back({std::move(hit.Key), hit.StartLine + base, hit.EndLine + base});
  };
  for (const auto& tool : tools) {
    append(renderTimelineTool(width, 1, expandedIn(expanded, tool.Key), focusKey, glyph, tool), "");
  }
  const int systemWidth = std::max(width - 2, 8);
  for (const auto& node : systemNodes) {
    append(renderSystemTimelineNode(systemWidth, expanded, focusKey, node), "  ");
  }
  return out;
}

}  // namespace ozmira::tui
