/*
 * Turns clicks and wheel steps into changes of the module index, the row index or the edit state.
 * Both handlers split the panel at the module column's width and work out the visible list from
 * the model again, so no drawn positions are kept between events. Choosing a module or another row
 * ends a running edit, and only a click can return a command.
 */
#include "tui/config/settings_mouse.h"

#include "tui/config/auth_token_row.h"
#include "tui/config/settings_geometry.h"
#include "tui/config/settings_keys.h"
#include "tui/config/settings_rows.h"
#include "tui/kit/list_rules.h"

namespace ozmira::tui {
namespace {

// The list lines start under the search line, a blank line and the header.
constexpr int kFirstListLine = 3;

void endEdit(Model& m) {
  m.settingsEditing = false;
  m.settingsInput.blur();
}

// The row restarts at 0 because the old index may lie past the new module's last field. The token
// confirmation is dropped too, so it can't be answered from another module.
void selectModule(Model& m, int module) {
  m.settingsModuleIndex = module;
  m.settingsFieldIndex = 0;
  endEdit(m);
  m.authTokenConfirming = false;
}

}  // namespace

term::Cmd handleSettingsMouse(Model& m, const modalRect& rect, int x, int y) {
  if (y == 0) return startSettingsSearch(m);
  const int rows = settingsPageRows(rect.height);
  // With 10 rows, y 3 to 12 are list lines; y 13 is already below them.
  if (y < kFirstListLine || y >= kFirstListLine + rows) return {};
  const int moduleWidth = settingsModuleColumnWidth(rect.width);
  const int line = y - kFirstListLine;
  if (x < moduleWidth) {
    if (!settingsQuery(m).empty()) return {};
    const int count = static_cast<int>(settingsModulesWithAuthToken(m).size());
    const int at = visibleWindow(static_cast<int>(m.settingsModuleIndex), count, rows).start + line;
    if (at < count) selectModule(m, at);
    return {};
  }
  // With a module column of 20 cells, x 20, 21 and 22 do nothing and the fields begin at 23.
  if (x <= moduleWidth + 2) return {};  // the divider
  const int count = static_cast<int>(settingsEntries(m).size());
  const int at = visibleWindow(static_cast<int>(m.settingsFieldIndex), count, rows).start + line;
  if (at >= count) return {};
  // Must be tested before endEdit clears the flag. A click on the selected row during an edit
  // therefore ends the edit instead of starting it again.
  if (at == m.settingsFieldIndex && !m.settingsEditing) return beginSettingsEdit(m);
  endEdit(m);
  m.settingsFieldIndex = at;
  return {};
}

void handleSettingsWheel(Model& m, const modalRect& rect, int x, int delta) {
  // A search lists rows of every module, so the wheel then moves the row wherever the pointer is.
  if (x < settingsModuleColumnWidth(rect.width) && settingsQuery(m).empty()) {
    const int count = static_cast<int>(settingsModulesWithAuthToken(m).size());
    selectModule(m, moveClamped(static_cast<int>(m.settingsModuleIndex), delta, count));
    return;
  }
  const int count = static_cast<int>(settingsEntries(m).size());
  m.settingsFieldIndex = moveClamped(static_cast<int>(m.settingsFieldIndex), delta, count);
  endEdit(m);
}

}  // namespace ozmira::tui
