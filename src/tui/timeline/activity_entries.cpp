#include "tui/timeline/activity_entries.h"

#include <map>

#include "base/format.h"
#include "tui/kit/json_text.h"
#include "tui/kit/node_text.h"
#include "tui/kit/palette.h"
#include "tui/timeline/timeline_units.h"
#include "tui/timeline/timeline_values.h"

namespace ozmira::tui {
namespace {

std::string systemEvent(const protocol::Node& node) {
  return base::toLower(firstText(node.Content, {"event_type", "event"}));
}

activityEntry toolCallEntry(const protocol::Node& node) {
  std::string args = compactJSON(valueAt(node.Content, "args"));
  if (args.empty()) args = compactJSON(valueAt(node.Content, "arguments"));
  const std::string summary = firstLine(args);
  const std::string_view trimmed = base::trimSpace(args);
  return {activityNodeKey(node),
          "tool",
          firstNonEmpty({toolNodeName(node), "tool"}),
          summary.empty() ? "waiting for result" : summary,
          trimmed.empty() ? "" : "Arguments\n" + std::string(trimmed),
          "running",
          node.Sequence};
}

// A result's row: the remembered call's row updated, or a row of its own.
void addToolResult(std::vector<activityEntry>& rows, std::map<std::string, size_t>& calls,
                   const protocol::Node& node) {
  const std::string result = toolResultText(node);
  const std::string status = timelineNodeFailed(node) ? "error" : "success";
  const std::string summary = firstNonEmpty({firstLine(result), status});
  const std::string callID = timelineCallID(node);
  if (const auto call = calls.find(callID); !callID.empty() && call != calls.end()) {
    activityEntry& row = rows[call->second];
    row.Status = status;
    row.Summary = summary;
    if (row.Details.empty()) {
      row.Details = result;
    } else if (!result.empty()) {
      row.Details += "\n\nResult\n" + result;
    }
    return;
  }
  rows.push_back({activityNodeKey(node), "tool", firstNonEmpty({toolNodeName(node), "tool result"}), summary, result,
                  status, node.Sequence});
}

bool matches(const activityEntry& row, std::string_view filter) {
  const std::string haystack = base::toLower(row.Kind + " " + row.Title + " " + row.Summary + " " + row.Details + " " +
                                             row.Status + " " + std::to_string(row.Sequence));
  return haystack.find(filter) != std::string::npos;
}

}  // namespace

activityTitle activityNodeTitle(const protocol::Node& node) {
  const std::string& type = node.NodeType;
  if (type == "system") {
    const std::string event = systemEvent(node);
    if (event == "chain.closed" || event == "chain_closed") return {"Chain closed", "info"};
    if (event == "chain.finished" || event == "chain_finished") {
      return {firstText(node.Content, {"child_chain_id"}).empty() ? "Chain finished" : "Subagent finished", "complete"};
    }
    if (event == "child_chain_init") return {"Chain started", "info"};
    if (event == "child_chain_spawned") return {"Subagent spawned", "info"};
    if (event == "ozmira_code_context") return {"Workspace context", "info"};
    if (event == "chain_message_received") return {"Chain message", "info"};
    return {"System", "info"};
  }
  if (type == "summary") return {"Context compressed", "info"};
  if (type == "thinking") return {"Thinking", "running"};
  if (type == "perception") return {"User message", "input"};
  if (type == "transmission") return {"Ozmira response", "complete"};
  return {base::toUpper(type), "info"};
}

std::vector<activityEntry> activityEntriesFor(const std::vector<protocol::Node>& nodes, std::string_view filter) {
  std::vector<activityEntry> rows;
  std::map<std::string, size_t> calls;  // call id to the row of its latest call
  for (const protocol::Node& node : nodes) {
    const std::string text = nodeTextFromNode(node);
    if (base::trimSpace(text).empty()) continue;
    if (node.NodeType == "tool_call") {
      rows.push_back(toolCallEntry(node));
      if (std::string callID = timelineCallID(node); !callID.empty()) calls[callID] = rows.size() - 1;
    } else if (node.NodeType == "tool_result") {
      addToolResult(rows, calls, node);
    } else {
      activityTitle title = activityNodeTitle(node);
      rows.push_back({activityNodeKey(node), node.NodeType, std::move(title.Title), firstLine(text), text,
                      std::move(title.Status), node.Sequence});
    }
  }
  const std::string wanted = base::toLower(base::trimSpace(filter));
  if (wanted.empty()) return rows;
  std::vector<activityEntry> kept;
  for (auto& row : rows) {
    if (matches(row, wanted)) kept.push_back(std::move(row));
  }
  return kept;
}

activityMark activityMarker(const activityEntry& entry, std::string_view spinner) {
  const std::string& kind = entry.Kind;
  if (kind == "tool") {
    if (entry.Status == "error") return {"●", colorRed};
    if (entry.Status == "success") return {"●", colorGreen};
    if (entry.Status == "running") return {std::string(spinner), colorOrange};
    return {"◌", colorOrange};
  }
  if (kind == "system") return {"○", colorPurple};
  if (kind == "thinking") return {"◆", colorBlue};
  if (kind == "perception") return {"●", colorBlue};
  if (kind == "transmission") return {"●", colorAccent};
  return {"•", colorDim};
}

}  // namespace ozmira::tui
