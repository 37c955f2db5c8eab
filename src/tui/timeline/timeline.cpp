#include "tui/timeline/timeline.h"

#include <algorithm>
#include <set>

#include "base/format.h"
#include "text/wrap.h"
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

timelineRender renderTimelineStateMode(const std::vector<protocol::Node>& nodes, int width,
                                       const std::map<std::string, bool>&, std::string_view, std::string_view,
                                       timelineViewMode view) {
  width = std::max(width, kMinTimelineWidth);
  timelineRender out;
  for (const auto& node : nodes) {
    if (hiddenTimelineNode(node)) continue;
    if (view == timelineViewCompact && isToolNode(node)) continue;
    const std::string body = trimmedText(nodeTextFromNode(node));
    if (body.empty()) continue;
    if (!out.text.empty()) out.text += "\n\n";
    out.text += text::wrap(body, width);
  }
  return out;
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
