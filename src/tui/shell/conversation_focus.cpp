/*
 * Moves the shell from one conversation to another. switchChain picks a neighbour in the session's
 * tree, focusSessionChain shows it and may return a command that reloads its history, and both
 * rely on setConversation to swap the composer's draft and reset the view state.
 */
#include "tui/shell/conversation_focus.h"

#include "tui/kit/list_rules.h"
#include "tui/shell/composer.h"
#include "tui/shell/marquee.h"
#include "tui/shell/node_store.h"
#include "tui/state/conversations.h"
#include "tui/shell/timeline_viewport.h"

namespace ozmira::tui {
namespace {

bool hasStoredNodes(const Model& m, const std::string& chainID) {
  const auto it = m.nodes.find(chainID);
  return it != m.nodes.end() && !it->second.empty();
}

}  // namespace

void setConversation(Model& m, const std::optional<protocol::Session>& session, const std::string& chainID) {
  // Runs before chainID changes, because the draft key is built from it; restoreDraft comes after
  // for the same reason.
  stashDraft(m);
  m.session = session;
  if (!session) m.sidebarPreviewIndex = 0;
  m.chainID = chainID;
  m.toolFocusKey.clear();
  m.followTail = true;
  m.unread.erase(chainID);
  resetSidebarMarquee(m, chainID);
  restoreDraft(m);
}

term::Cmd switchChain(Model& m, int step) {
  if (m.busy) {
    m.status = "Finish the current update before switching chains";
    return {};
  }
  if (!m.session) {
    m.status = "Use /resume to attach, or send a message to create a session";
    return {};
  }
  const auto chains = currentSessionChains(m);
  if (chains.empty()) return {};
  int position = 0;
  for (size_t i = 0; i < chains.size(); ++i) {
    if (chains[i].ID == m.chainID) {
      position = static_cast<int>(i);
      break;
    }
  }
  // With three chains, a step of -1 from position 0 lands on 2. The target and session are copies,
  // so they do not depend on m while the focus overwrites its fields.
  const protocol::Chain target = chains[wrapIndex(position, step, static_cast<int>(chains.size()))];
  const std::optional<protocol::Session> session = m.session;
  return focusSessionChain(m, session, target, "Switched · " + chainLabel(m, target));
}

term::Cmd focusSessionChain(Model& m, const std::optional<protocol::Session>& session, const protocol::Chain& chain,
                            std::string_view status) {
  if (!session || chain.ID.empty()) return {};
  // Compared before setConversation overwrites m.chainID; afterwards the two would be equal and no
  // history would be reloaded.
  const bool same = chain.ID == m.chainID;
  setConversation(m, session, chain.ID);
  if (!status.empty()) m.status = std::string(status);
  if (hasStoredNodes(m, chain.ID)) refreshViewport(m);
  if (same) return {};
  return beginHistoryReconcile(m, chain.ID);
}

}  // namespace ozmira::tui
