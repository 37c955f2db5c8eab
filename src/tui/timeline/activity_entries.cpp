/*
 * Turns the nodes of a chain into display rows, then searches, lays out and marks those rows. Each
 * node first becomes a part with a role, and the role decides whether its entry stands as a row or
 * is folded into the row of an earlier call. Filtering comes after the folding, so a query sees a
 * call together with its results. Nothing is kept between calls here: what a function gives
 * depends on its arguments alone.
 */
#include "tui/timeline/activity_entries.h"

#include <array>
#include <charconv>
#include <iterator>
#include <map>

#include "base/format.h"
#include "base/lowered_find.h"
#include "text/lines.h"
#include "tui/kit/json_text.h"
#include "tui/kit/node_text.h"
#include "tui/kit/palette.h"
#include "tui/kit/word_wrap.h"
#include "tui/timeline/markdown.h"
#include "tui/timeline/timeline_units.h"
#include "tui/timeline/timeline_values.h"

namespace ozmira::tui {
namespace {

// Lower-cased because activityNodeTitle compares with lower-case names, so "Chain_Closed" is still
// found.
std::string systemEvent(const protocol::Node& node) {
  return base::toLower(firstText(node.Content, {"event_type", "event"}));
}

activityEntry toolCallEntry(const protocol::Node& node) {
  std::string args = compactJSON(node.Content.members(), "args");
  // "arguments" is read when "args" gives no text, so "args" wins where a node has both.
  if (args.empty()) args = compactJSON(node.Content.members(), "arguments");
  const std::string summary = firstLine(args);
  const std::string_view trimmed = base::trimSpace(args);
  // The call stands as "running" until joinActivityResult overwrites its status and summary. Blank
  // arguments leave the details empty, without a bare "Arguments" heading, and that emptiness
  // later decides how a result is added.
  return {activityNodeKey(node),
          "tool",
          firstNonEmpty({toolNodeName(node), "tool"}),
          summary.empty() ? "waiting for result" : summary,
          trimmed.empty() ? "" : "Arguments\n" + std::string(trimmed),
          "running",
          node.Sequence};
}

activityEntry toolResultEntry(const protocol::Node& node) {
  std::string result = toolResultText(node);
  std::string status = timelineNodeFailed(node) ? "error" : "success";
  // An empty result is summed up by its status word, such as "success", while its details stay
  // empty. The summary has to be made before both strings are moved into the entry.
  std::string summary = firstNonEmpty({firstLineOfSanitized(result), status});
  return {activityNodeKey(node), "tool", firstNonEmpty({toolNodeName(node), "tool result"}),
          std::move(summary),    std::move(result), std::move(status), node.Sequence};
}

}  // namespace

// Meant for nodes other than tool calls and results, which take their titles from the tool's name.
// An unlisted type is shown in capitals, so "memo" becomes "MEMO"; an unlisted system event
// becomes plain "System".
activityTitle activityNodeTitle(const protocol::Node& node) {
  const std::string& type = node.NodeType;
  if (type == "system") {
    const std::string event = systemEvent(node);
    if (event == "chain.closed" || event == "chain_closed") return {"Chain closed", "info"};
    if (event == "chain.finished" || event == "chain_finished") {
      // The same event ends a chain or a subagent; a child chain id is what tells them apart.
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

activityPart activityPartOf(const protocol::Node& node) {
  const bool tool = node.NodeType == "tool_call" || node.NodeType == "tool_result";
  // A tool's row is made of its arguments or its result, not of this text.
  std::string text = tool ? std::string() : nodeTextFromNode(node);
  // A tool's text was left empty above, so testing it would drop every tool node; blankNodeText
  // decides for those instead. The returned part has the role none, which makes no row.
  if (tool ? blankNodeText(node) : base::trimSpace(text).empty()) return {};
  if (node.NodeType == "tool_call") return {activityPart::call, timelineCallID(node), toolCallEntry(node)};
  if (node.NodeType == "tool_result") return {activityPart::result, timelineCallID(node), toolResultEntry(node)};
  activityTitle title = activityNodeTitle(node);
  // Taken while the text is still whole, as the return below moves it into the details.
  std::string summary = firstLineOfSanitized(text);
  return {activityPart::other,
          "",
          {activityNodeKey(node), node.NodeType, std::move(title.Title), std::move(summary), std::move(text),
           std::move(title.Status), node.Sequence}};
}

// The row keeps the call's key, kind, title and sequence. The latest result sets the status and
// summary, while the details grow: a call without arguments given "ok" and then "again" ends with
// "ok\n\nResult\nagain".
void joinActivityResult(activityEntry& row, const activityEntry& result) {
  row.Status = result.Status;
  row.Summary = result.Summary;
  if (row.Details.empty()) {
    row.Details = result.Details;
  } else if (!result.Details.empty()) {
    row.Details += "\n\nResult\n" + result.Details;
  }
}

std::vector<activityEntry> activityEntriesFor(const std::vector<protocol::Node>& nodes, std::string_view filter) {
  std::vector<activityEntry> rows;
  // Holds positions rather than pointers, because push_back may move the rows elsewhere.
  std::map<std::string, size_t> calls;  // call id to the row of its latest call
  for (const protocol::Node& node : nodes) {
    activityPart part = activityPartOf(node);
    if (part.Role == activityPart::none) continue;
    if (part.Role == activityPart::result && !part.CallID.empty()) {
      // A result whose call has not come before it falls through and gets a row of its own. It is
      // not entered in the map, so later results with that id do not join it.
      if (const auto call = calls.find(part.CallID); call != calls.end()) {
        joinActivityResult(rows[call->second], part.Entry);
        continue;
      }
    }
    rows.push_back(std::move(part.Entry));
    // Overwrites the place of an earlier call with the same id; that earlier row takes no further
    // results.
    if (part.Role == activityPart::call && !part.CallID.empty()) calls[part.CallID] = rows.size() - 1;
  }
  const std::string wanted = activitySearchQuery(filter);
  if (wanted.empty()) return rows;
  std::vector<activityEntry> kept;
  for (auto& row : rows) {
    if (activityFind(row, wanted) != std::string_view::npos) kept.push_back(std::move(row));
  }
  return kept;
}

std::string activitySearchQuery(std::string_view filter) { return base::toLower(base::trimSpace(filter)); }

size_t activityFind(const activityEntry& row, std::string_view query, size_t from) {
  // An int64_t needs at most 20 characters with its sign, so the conversion cannot run out of
  // room.
  char digits[24];
  const auto sequence = std::to_chars(std::begin(digits), std::end(digits), row.Sequence);
  // The blanks between the fields also keep a character from being read
  // across two of them.
  const std::array<std::string_view, 11> pieces{
      row.Kind, " ", row.Title, " ", row.Summary, " ", row.Details, " ", row.Status, " ",
      std::string_view(digits, static_cast<size_t>(sequence.ptr - digits))};
  return base::findLowered(pieces, query, from);
}

std::vector<std::string> activityDetailLines(const activityEntry& row, int width, int height) {
  // Both choices are strings of the row, so the reference binds to one of them without copying the
  // text.
  const std::string& text = base::trimSpace(row.Details).empty() ? row.Summary : row.Details;
  const bool tool = row.Kind == "tool";
  const std::string pane = tool ? wrapText(text, width, height) : renderMarkdownBlock(text, width, height, colorText);
  std::vector<std::string> lines;
  for (std::string_view line : text::splitLines(pane)) lines.push_back(tool ? textStyle.render(line) : std::string(line));
  return lines;
}

activityMark activityMarker(const activityEntry& entry, std::string_view spinner) {
  const std::string& kind = entry.Kind;
  if (kind == "tool") {
    if (entry.Status == "error") return {"●", colorRed};
    if (entry.Status == "success") return {"●", colorGreen};
    if (entry.Status == "running") return {std::string(spinner), colorOrange};
    // Reached by a tool row whose status is none of the three above.
    return {"◌", colorOrange};
  }
  if (kind == "system") return {"○", colorPurple};
  if (kind == "thinking") return {"◆", colorBlue};
  if (kind == "perception") return {"●", colorBlue};
  if (kind == "transmission") return {"●", colorAccent};
  return {"•", colorDim};
}

}  // namespace ozmira::tui
