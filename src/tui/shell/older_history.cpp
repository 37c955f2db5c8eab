/*
 * Decides whether the timeline's position calls for an earlier page of the chain in view. The
 * cheap refusals come first, then the oldest known sequence is settled, and only then is the
 * loading flag set and the request made from that sequence.
 */
#include "tui/shell/older_history.h"

#include "tui/shell/request_commands.h"
#include "tui/shell/timeline_viewport.h"

namespace ozmira::tui {
namespace {

// A missing entry counts as false and is not inserted, so asking about a chain leaves no trace in
// the maps.
bool flagSet(const std::map<std::string, bool>& flags, const std::string& chainID) {
  const auto it = flags.find(chainID);
  return it != flags.end() && it->second;
}

}  // namespace

term::Cmd maybeLoadOlderHistory(Model& m) {
  const std::string chainID = m.chainID;
  if (chainID.empty() || !m.ready || m.viewport.yOffset() > 0) return {};
  if (flagSet(m.historyComplete, chainID) || flagSet(m.historyOlderLoading, chainID) ||
      flagSet(m.historySyncing, chainID)) {
    return {};
  }
  const auto stored = m.nodes.find(chainID);
  const bool hasNodes = stored != m.nodes.end() && !stored->second.empty();
  int64_t oldest = 0;
  if (auto it = m.historyOldest.find(chainID); it != m.historyOldest.end()) oldest = it->second;
  // Falls back to the stored list when no bound was recorded, and keeps the result for the next
  // call.
  if (oldest == 0 && hasNodes) {
    oldest = stored->second.front().Sequence;
    m.historyOldest[chainID] = oldest;
  }
  // Also reached with 0 when nothing is stored; such a chain must stay unmarked, as its history is
  // merely unknown.
  if (oldest < 2) {
    // The oldest stored node is the chain's first.
    if (hasNodes) m.historyComplete[chainID] = true;
    return {};
  }
  if (!m.transport) return {};
  m.historyOlderLoading[chainID] = true;
  refreshViewport(m);  // the hint line shows the loading form at once
  return loadOlderHistoryCmd(m.transport, chainID, oldest);
}

}  // namespace ozmira::tui
