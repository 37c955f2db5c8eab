#include "tui/shell/conversation_focus.h"

#include "tui/shell/composer.h"
#include "tui/shell/marquee.h"

namespace ozmira::tui {

void setConversation(Model& m, const std::optional<protocol::Session>& session, const std::string& chainID) {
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

}  // namespace ozmira::tui
