#include "tui/state/panel_failure.h"

#include <algorithm>
#include <utility>

#include "tui/state/panel_notice.h"

namespace ozmira::tui {

void reportFailure(Model& m, std::string text, std::initializer_list<mode> panels) {
  m.status = std::move(text);
  if (std::find(panels.begin(), panels.end(), m.mode) == panels.end()) return;
  showStatusInPanel(m);
}

}  // namespace ozmira::tui
