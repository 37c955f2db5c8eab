#include "tui/state/panel_failure.h"

#include <algorithm>
#include <utility>

namespace ozmira::tui {

void reportFailure(Model& m, std::string text, std::initializer_list<mode> panels) {
  m.status = std::move(text);
  if (std::find(panels.begin(), panels.end(), m.mode) == panels.end()) return;
  m.panelFailure = m.status;
  m.panelFailureMode = m.mode;
}

std::string_view openPanelFailure(const Model& m) {
  if (m.panelFailure.empty() || m.mode != m.panelFailureMode || m.status != m.panelFailure) return {};
  return m.panelFailure;
}

void forgetClosedPanelFailure(Model& m) {
  if (m.mode != m.panelFailureMode) m.panelFailure.clear();
}

}  // namespace ozmira::tui
