/*
 * Folds pushed runtime events into the Model and decides which reloads they call for. A node
 * passes through handleEvent into its chain's stored list, touching the working mark, arrival
 * count and viewport on the way, while a session or a model selection is simply recorded.
 * eventHistoryReconcileChain only reads the store and has to run before handleEvent, because
 * appending the node would hide the gap it looks for. The two begin functions share one pattern of
 * a syncing and a dirty flag, which they set but never clear.
 */
#include "tui/shell/node_store.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "base/format.h"
#include "tui/kit/json_text.h"
#include "tui/shell/request_commands.h"
#include "tui/shell/timeline_follow.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/catalog_selection.h"
#include "tui/state/conversations.h"
#include "tui/timeline/timeline_units.h"
#include "tui/timeline/timeline_values.h"

namespace ozmira::tui {
namespace {

std::string systemEventText(const protocol::Node& node) { return firstText(node.Content, {"event_type", "event"}); }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Shown by the timeline: not a hidden tool's, no summary, not blank.
bool shownInTimeline(const protocol::Node& node) {
  return !hiddenTimelineNode(node) && node.NodeType != "summary" && !timelineNodeBlank(node);
}

bool handleNodeAppended(Model& m, protocol::Node node) {
  const std::string chainID = node.ChainID;
  // Asked of the chain list, not of m.nodes: a node of an unlisted chain is stored below and still
  // makes the result true.
  const bool known = chainWithID(m, chainID) != nullptr;
  // Both answers are taken from the node here because it is moved into the list further down.
  const bool arrival = shownInTimeline(node);
  const bool topologyChanged = node.NodeType == "system" && contains(systemEventText(node), "chain");
  updateWorkingFromNode(m, node);
  if (!m.pendingDraftKey.empty()) m.sendEventChains.insert(chainID);
  m.nodes[chainID].appendNode(std::move(node));
  if (arrival) recordTimelineArrival(m, chainID);
  if (chainID == m.chainID) refreshViewport(m);
  if (topologyChanged) {
    m.status = "Chain topology changed · refreshing";
    return true;
  }
  return !known;
}

}  // namespace

std::string eventHistoryReconcileChain(const Model& m, const client::RuntimeEvent& event) {
  const auto* node = std::get_if<protocol::Node>(&event);
  if (node == nullptr || node->ChainID.empty()) return {};
  // Stands in for a chain without a list, since the const Model rules out inserting one through
  // operator[].
  static const nodeList none;
  const auto stored = m.nodes.find(node->ChainID);
  const nodeList& list = stored == m.nodes.end() ? none : stored->second;
  const int64_t storedMax = list.maxSequence();
  // With 10 as the stored largest, 11 is the next node and 3 an older one, but 12 shows that 11 is
  // missing. A largest of 0 gives nothing to measure a gap from.
  if (storedMax > 0 && node->Sequence > storedMax + 1) return node->ChainID;
  if (node->NodeType == "tool_result") {
    const std::string callID = timelineCallID(*node);
    // Catches a lost call even when the sequences leave no gap; a result without a call id cannot
    // be matched, so it asks for nothing.
    if (!callID.empty() && !list.containsToolCall(callID)) return node->ChainID;
  }
  return {};
}

bool handleEvent(Model& m, client::RuntimeEvent event) {
  return std::visit(
      [&m](auto&& record) -> bool {
        using T = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<T, protocol::Node>) {
          return handleNodeAppended(m, std::move(record));
        } else if constexpr (std::is_same_v<T, protocol::Session>) {
          upsertSession(m, record);
          return false;
        } else {
          // Takes whatever record type is left, so an alternative added to RuntimeEvent must have
          // Purpose and Model or get its own branch to compile.
          applyModelSelection(m, record.Purpose, record.Model);
          return false;
        }
      },
      std::move(event));
}

term::Cmd beginHistoryReconcile(Model& m, std::string_view chainID) {
  // Trimmed before it becomes a key, so " c " and "c" share one set of flags.
  const std::string id(base::trimSpace(chainID));
  if (id.empty() || !m.transport) return {};
  // This flag also holds back maybeLoadOlderHistory, so a reload and an older page are not started
  // over each other once the reload runs.
  if (m.historySyncing[id]) {
    // A flag rather than a count: three requests during one reload leave a single further reload
    // to do.
    m.historyDirty[id] = true;
    return {};
  }
  m.historySyncing[id] = true;
  return loadHistoryCmd(m.transport, id);
}

term::Cmd beginChainsReload(Model& m) {
  if (!m.transport) return {};
  if (m.chainsSyncing) {
    m.chainsDirty = true;
    return {};
  }
  m.chainsSyncing = true;
  return loadChainsCmd(m.transport, m.cwd);
}

void updateWorkingFromNode(Model& m, const protocol::Node& node) {
  const std::string& type = node.NodeType;
  // Types are compared exactly, so "Transmission" or "summary" leaves the mark as it was.
  if (type == "perception" || type == "thinking" || type == "tool_call" || type == "tool_result") {
    m.working[node.ChainID] = true;
  } else if (type == "transmission") {
    m.working.erase(node.ChainID);
  } else if (type == "system") {
    const std::string event = base::toLower(systemEventText(node));
    static constexpr std::string_view kClosing[] = {"closed", "finished", "failed", "archived", "cancel"};
    const bool closes =
        std::any_of(std::begin(kClosing), std::end(kClosing), [&](std::string_view word) { return contains(event, word); });
    // Both parts are required: "tool failed" keeps the mark, while "chain_cancelled" deletes it
    // through "cancel".
    if (contains(event, "chain") && closes) m.working.erase(node.ChainID);
  }
}

void recordHistoryBounds(Model& m, const std::string& chainID, bool complete) {
  // The stored list is always in node order.
  const auto stored = m.nodes.find(chainID);
  if (stored != m.nodes.end() && !stored->second.empty()) {
    m.historyOldest[chainID] = stored->second.front().Sequence;
  } else {
    // A stale bound would be used as the starting point of the next older page;
    // maybeLoadOlderHistory reads a missing one as 0.
    m.historyOldest.erase(chainID);
  }
  m.historyComplete[chainID] = complete;
}

void upsertSession(Model& m, const protocol::Session& session) {
  auto same = std::find_if(m.sessions.begin(), m.sessions.end(),
                           [&](const protocol::Session& s) { return s.ID == session.ID; });
  if (same != m.sessions.end()) {
    *same = session;
  } else {
    m.sessions.push_back(session);
  }
}

}  // namespace ozmira::tui
