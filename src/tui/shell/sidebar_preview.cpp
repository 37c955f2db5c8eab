#include "tui/shell/sidebar_preview.h"

#include <optional>

#include "tui/kit/list_rules.h"
#include "tui/shell/node_store.h"
#include "tui/shell/request_commands.h"
#include "tui/state/conversations.h"
#include "tui/shell/timeline_viewport.h"

namespace ozmira::tui {
namespace {

// The recent chain the highlight is on; none on the New session row or
// past the list.
std::optional<protocol::Chain> highlightedRecentChain(const Model& m) {
  if (m.sidebarPreviewIndex <= 0) return std::nullopt;
  const auto recent = resumeRootChoices(m);
  const auto position = static_cast<size_t>(m.sidebarPreviewIndex - 1);
  if (position >= recent.size()) return std::nullopt;
  return recent[position];
}

}  // namespace

void moveSidebarPreview(Model& m, int step) {
  const int rows = static_cast<int>(resumeRootChoices(m).size()) + 1;
  m.sidebarPreviewIndex = wrapIndex(static_cast<int>(m.sidebarPreviewIndex), step, rows);
}

term::Cmd previewSidebarSelection(Model& m) {
  if (m.session) return {};
  if (m.sidebarPreviewIndex <= 0) {
    m.chainID.clear();
    m.status = "Preview · New session · Enter to stay, first message creates a chain";
    refreshViewport(m);
    return {};
  }
  const std::optional<protocol::Chain> chain = highlightedRecentChain(m);
  if (!chain) return {};
  m.chainID = chain->ID;
  m.status = "Preview · " + chainLabel(m, *chain) + " · Enter to open";
  refreshViewport(m);
  return beginHistoryReconcile(m, chain->ID);
}

term::Cmd confirmSidebarPreview(Model& m) {
  if (m.session) return {};
  if (m.sidebarPreviewIndex <= 0) {
    m.chainID.clear();
    m.status = "New session · first message creates a child chain";
    refreshViewport(m);
    return {};
  }
  const std::optional<protocol::Chain> chain = highlightedRecentChain(m);
  if (!chain || m.busy) return {};
  claimBusy(m, busyAction::resume);
  m.status = "Resuming...";
  protocol::ResumeParams params;
  params.SessionID = chain->SessionID;
  params.ChainID = chain->ID;
  params.CWD = m.cwd;
  return resumeCmd(m.transport, std::move(params));
}

}  // namespace ozmira::tui
