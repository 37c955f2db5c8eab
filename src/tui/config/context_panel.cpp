/*
 * Moves the selection of the project-context panel by key, click and wheel, and sends its refresh
 * request. The selection is one index into the model's held rule files, and the moves clamp it to
 * them, so an index left outside is put right by the next move. Keys and clicks take their row
 * count from contextPageRows, which must match the rows that are drawn.
 */
#include "tui/config/context_panel.h"

#include <algorithm>

#include "tui/config/context_requests.h"
#include "tui/kit/list_rules.h"

namespace ozmira::tui {
namespace {

// The rule-file rows start under the contract, the three field lines, a
// blank line and the list heading.
constexpr int kFirstFileRow = 6;

int fileCount(const Model& m) { return static_cast<int>(m.workspaceContext.InstructionFiles.size()); }

// The index moved by delta, clamped to the files; no wrapping.
void moveContextIndex(Model& m, int64_t delta) {
  m.contextIndex = std::clamp<int64_t>(m.contextIndex + delta, 0, std::max(fileCount(m) - 1, 0));
}

int pageRows(const Model& m) {
  return contextPageRows(modalGeometryFor(static_cast<int>(m.width), static_cast<int>(m.height)).height);
}

}  // namespace

// Eight of the 15 rows are the body lines around the list: six above it, a blank line and the
// snapshot line below.
int contextPageRows(int panelHeight) { return std::max(1, panelHeight - 15); }

void clampContextSelection(Model& m) { moveContextIndex(m, 0); }

term::Cmd openWorkspaceContext(Model& m) {
  m.mode = modeWorkspaceContext;
  clampContextSelection(m);
  m.contextLoading = true;
  m.status = "Refreshing project context...";
  return loadWorkspaceContextCmd(m.transport, m.cwd);
}

term::Cmd handleContextKey(Model& m, const term::KeyMsg& key) {
  const std::string& name = key.name;
  if (name == "up" || name == "k") {
    moveContextIndex(m, -1);
  } else if (name == "down" || name == "j") {
    moveContextIndex(m, +1);
  } else if (name == "home" || name == "ctrl+home") {
    m.contextIndex = 0;
  } else if (name == "end" || name == "ctrl+end") {
    m.contextIndex = std::max(fileCount(m) - 1, 0);
  } else if (name == "pgup") {
    moveContextIndex(m, -pageRows(m));
  } else if (name == "pgdown") {
    moveContextIndex(m, +pageRows(m));
  } else if (name == "r") {
    // Unlike opening the panel, r doesn't send a second request while one is outstanding.
    if (m.contextLoading) return {};
    m.contextLoading = true;
    m.status = "Refreshing project context...";
    return loadWorkspaceContextCmd(m.transport, m.cwd);
  } else if (name == "q" || name == "esc" || name == "enter") {
    m.mode = modeMain;
  }
  return {};
}

void handleContextMouse(Model& m, const modalRect& rect, int y) {
  const int rows = contextPageRows(rect.height);
  const int n = fileCount(m);
  if (y < kFirstFileRow || y >= kFirstFileRow + rows || n == 0) return;
  // With 40 files, 15 rows and index 20 the window starts at 13, so body row 8 selects file 15.
  const int at = visibleWindow(static_cast<int>(m.contextIndex), n, rows).start + (y - kFirstFileRow);
  if (at < n) m.contextIndex = at;
}

void handleContextWheel(Model& m, int step) {
  m.contextIndex = moveClamped(static_cast<int>(m.contextIndex), step, fileCount(m));
}

}  // namespace ozmira::tui
