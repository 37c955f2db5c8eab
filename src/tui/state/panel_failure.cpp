#include "tui/state/panel_failure.h"

#include <algorithm>
#include <utility>

namespace ozmira::tui {

void reportFailure(Model& m, std::string text, std::initializer_list<mode> panels) {
  m.status = std::move(text);
  if (std::find(panels.begin(), panels.end(), m.mode) == panels.end()) return;
  m.notice.text = m.status;
  m.notice.shownIn = m.mode;
}

}  // namespace ozmira::tui
