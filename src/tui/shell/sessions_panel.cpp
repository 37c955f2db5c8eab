#include "tui/shell/sessions_panel.h"

namespace ozmira::tui {

std::vector<protocol::Chain> resumeChoices(const Model& m) {
  std::vector<protocol::Chain> out;
  for (const protocol::Chain& chain : m.chains) {
    if (!chain.SessionID.empty() && !chain.IsMain) out.push_back(chain);
  }
  return out;
}

}  // namespace ozmira::tui
