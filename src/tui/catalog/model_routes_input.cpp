/*
 * Turns keys, presses and wheel steps on the model-routes panel into cursor moves, focus changes
 * and commands for the caller to run. Keys take one of two paths, chosen by `modelSearching`: the
 * search input or the panel's shortcuts. Pointer input is mapped back to a column and a list entry
 * with the same geometry and window rules the view draws with, so both sides have to change
 * together. The three cursors live in the model and depend on each other: moving a purpose or
 * provider also resets the model cursor.
 */
#include "tui/catalog/model_routes_input.h"

#include <string>

#include "tui/catalog/catalog.h"
#include "tui/catalog/catalog_requests.h"
#include "tui/catalog/model_cursors.h"
#include "tui/catalog/model_routes_geometry.h"
#include "tui/catalog/provider_form.h"
#include "tui/catalog/provider_panel.h"
#include "tui/kit/list_rules.h"

namespace ozmira::tui {
namespace {

// Body row of the first column row (search line, blank, headers above).
constexpr int kFirstColumnRow = 3;

int rowCount(size_t n) { return static_cast<int>(n); }

// Which column a body column falls in; the divider cells belong to the
// column on their right.
int columnAt(const modalRect& rect, int column) {
  // With 104 cells the widths are 24, 24 and 44: columns below 24 give 0, 24 to 50 give 1, and 51
  // onwards give 2. A negative column also gives 0.
  const modelColumnWidths widths = modelPickerColumnWidths(rect.width);
  if (column < widths.purposes) return 0;
  if (column < widths.purposes + widths.providers + 3) return 1;
  return 2;
}

// The providers the panel leads to: their list (the catalog held is
// fresh enough), or the form for a first one.
void openProviders(Model& m) {
  if (m.providers.empty()) {
    openProviderForm(m, std::nullopt);
  } else {
    openProviderManager(m);
  }
}

// Leaves the search text as it is, so a filter kept from an earlier search is edited further.
// Focus goes to the models column because that is the list the text filters.
term::Cmd startSearch(Model& m) {
  m.modelSearching = true;
  m.modelColumnFocus = 2;
  return m.modelSearch.focus();
}

term::Cmd handleSearchKey(Model& m, const term::KeyMsg& key) {
  const std::string& name = key.name;
  if (name == "up" || name == "ctrl+k" || name == "down" || name == "ctrl+j") {
    const int step = name == "up" || name == "ctrl+k" ? -1 : +1;
    // The count is taken from the filtered list, so with eleven matches a step up from 0 lands on
    // 10.
    m.modelIndex = wrapIndex(static_cast<int>(m.modelIndex), step, rowCount(filteredModels(m).size()));
    return {};
  }
  if (name == "esc") {
    // The first esc only leaves the search; a second one reaches `handleModelKey` and closes the
    // panel.
    stopModelSearch(m);
    return {};
  }
  if (name == "enter") return selectHighlightedModel(m);
  term::Cmd cmd = m.modelSearch.update(key);
  // The edited text can shorten the list, so an old index might point past its end.
  m.modelIndex = 0;
  return cmd;
}

}  // namespace

term::Cmd handleModelKey(Model& m, const term::KeyMsg& key) {
  // This has to come before the shortcuts, or letters such as q, p and r would act on the panel
  // instead of being typed.
  if (m.modelSearching) return handleSearchKey(m, key);
  const std::string& name = key.name;
  if (name == "j" || name == "down") {
    moveFocusedModelColumn(m, +1);
  } else if (name == "k" || name == "up") {
    moveFocusedModelColumn(m, -1);
  } else if (name == "h" || name == "left") {
    m.modelColumnFocus = std::max<int64_t>(m.modelColumnFocus - 1, 0);
  } else if (name == "l" || name == "right") {
    m.modelColumnFocus = std::min<int64_t>(m.modelColumnFocus + 1, 2);
  } else if (name == "tab") {
    m.modelColumnFocus = (m.modelColumnFocus + 1) % 3;
  } else if (name == "shift+tab") {
    // Adding 2 modulo 3 is one step back without a negative value: 0 goes to 2.
    m.modelColumnFocus = (m.modelColumnFocus + 2) % 3;
  } else if (name == "g" || name == "home") {
    jumpFocusedModelColumn(m, true);
  } else if (name == "G" || name == "end") {
    jumpFocusedModelColumn(m, false);
  } else if (name == "pgup" || name == "pgdown") {
    pageFocusedModelColumn(m, name == "pgup" ? -1 : +1);
  } else if (name == "/" || name == "ctrl+f") {
    return startSearch(m);
  } else if (name == "p") {
    openProviders(m);
  } else if (name == "r") {
    m.status = "Refreshing model catalog...";
    return loadCatalogCmd(m.transport);
  } else if (name == "enter") {
    // Tested before the focus, because the panel opens on the models column, where enter would
    // otherwise try to assign.
    if (m.providers.empty()) {
      openProviders(m);
    } else if (m.modelColumnFocus == 2) {
      return selectHighlightedModel(m);
    } else {
      m.modelColumnFocus = std::min<int64_t>(m.modelColumnFocus + 1, 2);
    }
  } else if (name == "q" || name == "esc") {
    m.mode = modeMain;
  }
  return {};
}

term::Cmd handleModelMouse(Model& m, const modalRect& rect, int column, int row) {
  if (m.providers.empty()) {
    openProviders(m);
    return {};
  }
  if (row == 0) {
    (void)startSearch(m);  // a click needs no blink of its own: the next key or tick draws the cursor
    return {};
  }
  const int rows = modelPageRows(rect.height);
  if (row < kFirstColumnRow || row >= kFirstColumnRow + rows) return {};
  const int offset = row - kFirstColumnRow;
  switch (columnAt(rect, column)) {
    case 0: {
      const int n = rowCount(m.modelPurposes.size());
      // The window start has to be computed from the cursor before it moves. With 17 purposes, 16
      // rows and the cursor on 16, the window starts at 1, so a press on the top row selects entry
      // 1.
      const int index = visibleWindow(static_cast<int>(m.modelPurposeIndex), n, rows).start + offset;
      if (index >= n) return {};
      m.modelColumnFocus = 0;
      m.modelPurposeIndex = index;
      // Only the text is reset; `modelSearching` stays set, so a running search keeps receiving
      // keys.
      m.modelSearch.reset();
      syncModelSelection(m);
      return {};
    }
    case 1: {
      const int n = rowCount(m.providers.size());
      const int index = visibleWindow(static_cast<int>(m.modelProviderIndex), n, rows).start + offset;
      if (index >= n) return {};
      m.modelColumnFocus = 1;
      m.modelProviderIndex = index;
      // The first model is taken even if the provider lists the purpose's current one, unlike a
      // single step in `moveModelProvider`.
      m.modelIndex = 0;
      return {};
    }
    default: {
      const int n = rowCount(filteredModels(m).size());
      const int index = visibleWindow(static_cast<int>(m.modelIndex), n, rows).start + offset;
      if (index >= n) return {};
      m.modelColumnFocus = 2;
      m.modelIndex = index;
      // While an assignment is in flight the cursor still moves to the pressed row, but no command
      // results.
      return selectHighlightedModel(m);
    }
  }
}

void handleModelWheel(Model& m, const modalRect& rect, int column, int step) {
  switch (columnAt(rect, column)) {
    case 0:
      m.modelColumnFocus = 0;
      m.modelPurposeIndex = moveClamped(static_cast<int>(m.modelPurposeIndex), step, rowCount(m.modelPurposes.size()));
      m.modelSearch.reset();
      syncModelSelection(m);
      break;
    case 1:
      m.modelColumnFocus = 1;
      m.modelProviderIndex = moveClamped(static_cast<int>(m.modelProviderIndex), step, rowCount(m.providers.size()));
      // Runs even when the provider cursor was already at the end and did not move.
      m.modelIndex = 0;
      break;
    default:
      m.modelColumnFocus = 2;
      m.modelIndex = moveClamped(static_cast<int>(m.modelIndex), step, rowCount(filteredModels(m).size()));
      break;
  }
}

}  // namespace ozmira::tui
