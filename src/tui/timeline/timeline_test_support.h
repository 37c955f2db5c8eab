/*
 * Builds protocol nodes in the shapes the timeline reads, so a test states little more than the
 * tool, the text and the sequence. A call and its result are paired by giving both the same call
 * id. Calls, results, messages and completions take their node id from the sequence, so two of one
 * kind need different sequences to be told apart.
 */
#pragma once

// Small nodes for the timeline tests.

#include <optional>
#include <string>

#include "protocol/records.h"
#include "tui/timeline/timeline_units.h"
#include "widgets/line_source.h"

namespace ozmira::tui::timeline_testing {

inline protocol::Node node(std::string type, base::json::Object content, int64_t sequence = 0,
                           std::string id = "") {
  protocol::Node n;
  n.ID = std::move(id);
  n.ChainID = "chain-1234567890";
  n.Sequence = sequence;
  n.NodeType = std::move(type);
  n.Content = std::move(content);
  return n;
}

inline protocol::Node call(std::string tool, std::string callID = "", base::json::Object args = {},
                           int64_t sequence = 0) {
  base::json::Object content{{"tool_name", std::move(tool)}};
  // Without a call id the member is left out, and a result then pairs by name with the call just
  // before it.
  if (!callID.empty()) content["call_id"] = callID;
  if (!args.empty()) content["args"] = args;
  return node("tool_call", std::move(content), sequence, "call-" + std::to_string(sequence));
}

inline protocol::Node result(std::string tool, std::string callID = "", std::string output = "ok",
                             int64_t sequence = 0, bool failed = false) {
  base::json::Object content{{"tool_name", std::move(tool)}, {"output", std::move(output)}};
  if (!callID.empty()) content["call_id"] = callID;
  // Success is written just for a failure: a node without the member counts as not failed.
  if (failed) content["success"] = false;
  return node("tool_result", std::move(content), sequence, "result-" + std::to_string(sequence));
}

inline protocol::Node message(std::string type, std::string text, int64_t sequence = 0) {
  return node(std::move(type), {{"text", std::move(text)}}, sequence, "msg-" + std::to_string(sequence));
}

inline protocol::Node commandDone(std::string command, int64_t sequence = 0, base::json::Object extra = {}) {
  base::json::Object content{{"event_type", "command_complete"}, {"command", std::move(command)}};
  // Extra members come last and replace the ones above where the keys are equal.
  for (auto& [k, v] : extra) content[k] = v;
  return node("system", std::move(content), sequence, "sys-" + std::to_string(sequence));
}

// A tool of call c, with its result r when given.
inline timelineTool toolOf(protocol::Node c, std::optional<protocol::Node> r = std::nullopt) {
  // The result is attached after, so name and key come from the call alone, as in
  // materializeTimelineTool.
  timelineTool t = newTimelineTool(c, nullptr);
  t.Result = std::move(r);
  return t;
}

// A document's lines joined by line feeds.
inline std::string textOf(const widgets::LineSource& source) {
  std::string out;
  for (size_t i = 0; i < source.lineCount(); ++i) {
    if (i) out += '\n';
    out += source.line(i);
  }
  return out;
}

}  // namespace ozmira::tui::timeline_testing
