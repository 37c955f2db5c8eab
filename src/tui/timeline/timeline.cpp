#include "tui/timeline/timeline.h"

#include <algorithm>
#include <set>

#include "base/format.h"
#include "text/lines.h"
#include "text/width.h"
#include "text/wrap.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"
#include "tui/kit/node_text.h"

namespace ozmira::tui {
namespace {

constexpr int kMinTimelineWidth = 20;

const std::set<std::string, std::less<>>& hiddenTimelineTools() {
  static const std::set<std::string, std::less<>> tools{"send_message", "set_idle_mode", "idle_mode"};
  return tools;
}

std::string toolName(const protocol::Node& node) { return firstText(node.Content, {"tool_name", "name"}); }

bool isToolNode(const protocol::Node& node) {
  return node.NodeType == "tool_call" || node.NodeType == "tool_result";
}

// The text without leading and trailing line breaks and blanks.
std::string trimmedText(std::string_view text) { return std::string(base::trimSpace(text)); }

}  // namespace

std::optional<timelineUnit> renderTimelineUnit(const protocol::Node& node, int width, timelineViewMode view) {
  if (hiddenTimelineNode(node)) return std::nullopt;
  if (view == timelineViewCompact && isToolNode(node)) return std::nullopt;
  const std::string body = trimmedText(nodeTextFromNode(node));
  if (body.empty()) return std::nullopt;
  const std::string wrapped = text::wrap(body, std::max(width, kMinTimelineWidth));
  timelineUnit unit;
  for (std::string_view line : text::splitLines(wrapped)) unit.lines.emplace_back(line);
  return unit;
}

timelineRender renderTimelineStateMode(const std::vector<protocol::Node>& nodes, int width,
                                       const std::map<std::string, bool>&, std::string_view, std::string_view,
                                       timelineViewMode view) {
  timelineRender out;
  int64_t lines = 0;
  for (const auto& node : nodes) {
    auto unit = renderTimelineUnit(node, width, view);
    if (!unit) continue;
    if (lines > 0) {
      out.text += "\n\n";
      ++lines;
    }
    for (const auto& hit : unit->hits) out.hits.push_back({hit.Key, hit.StartLine + lines, hit.EndLine + lines});
    out.text += text::joinLines(unit->lines);
    lines += static_cast<int64_t>(unit->lines.size());
  }
  return out;
}

std::string timelineNodeText(const protocol::Node& node) {
  static const std::map<std::string, int, std::less<>> folds{
      {"system", 900}, {"thinking", 1400}, {"tool_call", 700}, {"tool_result", 900}};
  std::string body = sanitizeDisplayText(nodeTextFromNode(node));
  const auto fold = folds.find(node.NodeType);
  if (fold == folds.end() || text::stringWidth(body) <= fold->second) return body;
  return clip(body, fold->second) + "\n... folded · open /activity for the full entry";
}

std::string timelineCallID(const protocol::Node& node) {
  if (std::string id = firstText(node.Content, {"call_id", "tool_call_id"}); !id.empty()) return id;
  if (auto it = node.Metadata.find("call_id"); it != node.Metadata.end() && it->second.is_string()) {
    return trimmedText(it->second.get<std::string>());
  }
  return {};
}

bool hiddenTimelineNode(const protocol::Node& node) {
  if (!isToolNode(node)) return false;
  std::string name = base::toLower(base::trimSpace(toolName(node)));
  std::replace(name.begin(), name.end(), '-', '_');
  if (!hiddenTimelineTools().contains(name)) return false;
  if (node.NodeType == "tool_call") return true;
  auto success = node.Content.find("success");
  const bool failed = success != node.Content.end() && success->second.is_boolean() && !success->second.get<bool>();
  return !failed;
}

bool chainHasRunningTool(const std::vector<protocol::Node>& nodes) {
  std::set<std::string> answered;
  int64_t resultsWithoutID = 0;
  for (const auto& node : nodes) {
    if (node.NodeType != "tool_result") continue;
    if (std::string id = timelineCallID(node); !id.empty()) {
      answered.insert(std::move(id));
    } else {
      ++resultsWithoutID;
    }
  }
  int64_t callsWithoutID = 0;
  for (const auto& node : nodes) {
    if (node.NodeType != "tool_call" || hiddenTimelineNode(node)) continue;
    const std::string id = timelineCallID(node);
    if (id.empty()) {
      ++callsWithoutID;
    } else if (!answered.contains(id)) {
      return true;
    }
  }
  return callsWithoutID > resultsWithoutID;
}

}  // namespace ozmira::tui
