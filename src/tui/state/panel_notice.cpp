#include "tui/state/panel_notice.h"

#include <algorithm>

namespace ozmira::tui {
namespace {

// Set, even to the words it held.
bool statusSetSince(const Model& m, const statusMark& before) {
  return m.status.sets() != before.sets || m.status != before.text;
}

}  // namespace

void showStatusInPanel(Model& m) {
  m.notice.text = m.status;
  m.notice.shownIn = m.mode;
}

statusMark markStatus(const Model& m) { return {m.mode, m.status.sets(), m.status}; }

void followPanelInput(Model& m, const statusMark& before, bool startedCommand) {
  if (before.panel == modeMain || m.mode == modeMain) return;
  if (statusSetSince(m, before)) {
    showStatusInPanel(m);
  } else {
    m.notice.text.clear();
  }
  if (startedCommand || m.notice.awaiting == before.panel) m.notice.awaiting = m.mode;
}

void followPanelAnswer(Model& m, const statusMark& before, std::span<const tui::mode> panels) {
  if (before.panel == modeMain || m.mode == modeMain || m.notice.awaiting != before.panel) return;
  if (std::find(panels.begin(), panels.end(), before.panel) == panels.end()) return;
  m.notice.awaiting = m.mode;
  if (statusSetSince(m, before)) showStatusInPanel(m);
}

void awaitOpenedPanelAnswers(Model& m) {
  showStatusInPanel(m);
  m.notice.awaiting = m.mode;
}

std::string_view openPanelNotice(const Model& m) {
  if (m.notice.text.empty() || m.mode != m.notice.shownIn || m.status != m.notice.text) return {};
  return m.notice.text;
}

void forgetClosedPanelNotice(Model& m) {
  if (m.mode != m.notice.shownIn) m.notice.text.clear();
  if (m.mode != m.notice.awaiting) m.notice.awaiting = modeMain;
}

}  // namespace ozmira::tui
