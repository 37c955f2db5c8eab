/*
 * Moves the three cursors of the model picker and starts the assignment of the highlighted model.
 * modelColumnFocus picks the column: 0 is purposes, 1 is providers and any other value is models.
 * The columns depend on each other from left to right, so a purpose move resets the search and
 * both later cursors, and a provider move resets the model cursor.
 */
#include "tui/catalog/model_cursors.h"

#include <algorithm>
#include <string>

#include "protocol/purposes.h"
#include "tui/catalog/catalog.h"
#include "tui/catalog/catalog_requests.h"
#include "tui/catalog/model_routes_geometry.h"
#include "tui/kit/labels.h"
#include "tui/kit/list_rules.h"

namespace ozmira::tui {
namespace {

int cursorCount(size_t n) { return static_cast<int>(n); }

// Stops at the ends of the list: in 17 entries, index 3 with step -8 gives 0 and with step 8 gives
// 11.
int64_t clampStep(int64_t index, int64_t step, int n) {
  return n == 0 ? 0 : std::clamp<int64_t>(index + step, 0, n - 1);
}

// The first entry of the selected provider's models with that id, else 0.
int64_t indexOfModel(const Model& m, uint64_t id) {
  const auto models = filteredModels(m);
  for (size_t i = 0; i < models.size(); ++i) {
    if (models[i].ID == id) return static_cast<int64_t>(i);
  }
  return 0;
}

// The search is cleared before the sync, since syncModelSelection looks for the current model in
// the filtered list and a leftover query could hide it.
void setPurpose(Model& m, int64_t index) {
  m.modelPurposeIndex = index;
  clearModelSearch(m);
  syncModelSelection(m);
}

// The old modelIndex counted within the previous provider's list, so it restarts at 0.
void setProvider(Model& m, int64_t index) {
  m.modelProviderIndex = index;
  m.modelIndex = 0;
}

}  // namespace

void stopModelSearch(Model& m) {
  m.modelSearching = false;
  m.modelSearch.blur();
}

void clearModelSearch(Model& m) {
  stopModelSearch(m);
  m.modelSearch.reset();
}

void openModelPickerForPurpose(Model& m, std::string_view purpose) {
  m.mode = modeModel;
  clearModelSearch(m);
  m.modelColumnFocus = 2;
  ensureProviders(m);
  ensureModelPurposes(m);
  const std::string normalized = protocol::NormalizeModelPurpose(purpose);
  // Needs the purposes completed above. If the name is empty or not listed, the purpose cursor
  // stays where it was.
  for (size_t i = 0; i < m.modelPurposes.size() && !normalized.empty(); ++i) {
    if (m.modelPurposes[i].Purpose == normalized) {
      m.modelPurposeIndex = static_cast<int64_t>(i);
      break;
    }
  }
  syncModelSelection(m);
}

void openModelPicker(Model& m) { openModelPickerForPurpose(m, ""); }

void moveModelPurpose(Model& m, int step) {
  const int n = cursorCount(m.modelPurposes.size());
  if (n == 0) return;
  setPurpose(m, wrapIndex(static_cast<int>(m.modelPurposeIndex), step, n));
}

void moveModelProvider(Model& m, int step) {
  const int n = cursorCount(m.providers.size());
  if (n == 0) return;
  setProvider(m, wrapIndex(static_cast<int>(m.modelProviderIndex), step, n));
  // Replaces the 0 set by setProvider when this provider lists the purpose's current model.
  if (auto current = currentModelForSelectedPurpose(m)) m.modelIndex = indexOfModel(m, current->ID);
}

void moveFocusedModelColumn(Model& m, int step) {
  if (m.modelColumnFocus == 0) {
    moveModelPurpose(m, step);
  } else if (m.modelColumnFocus == 1) {
    moveModelProvider(m, step);
  } else {
    m.modelIndex = wrapIndex(static_cast<int>(m.modelIndex), step, cursorCount(filteredModels(m).size()));
  }
}

void pageFocusedModelColumn(Model& m, int direction) {
  const int rows = modelPageRows(modelModalGeometryFor(static_cast<int>(m.width), static_cast<int>(m.height)).height);
  // A direction of 0 pages forward.
  const int64_t step = direction < 0 ? -rows : rows;
  if (m.modelColumnFocus == 0) {
    if (!m.modelPurposes.empty()) setPurpose(m, clampStep(m.modelPurposeIndex, step, cursorCount(m.modelPurposes.size())));
  } else if (m.modelColumnFocus == 1) {
    if (!m.providers.empty()) setProvider(m, clampStep(m.modelProviderIndex, step, cursorCount(m.providers.size())));
  } else {
    m.modelIndex = clampStep(m.modelIndex, step, cursorCount(filteredModels(m).size()));
  }
}

void jumpFocusedModelColumn(Model& m, bool first) {
  if (m.modelColumnFocus == 0) {
    if (!m.modelPurposes.empty()) setPurpose(m, first ? 0 : cursorCount(m.modelPurposes.size()) - 1);
  } else if (m.modelColumnFocus == 1) {
    if (!m.providers.empty()) setProvider(m, first ? 0 : cursorCount(m.providers.size()) - 1);
  } else {
    // An empty list would give -1, which std::max raises to 0.
    m.modelIndex = first ? 0 : std::max(cursorCount(filteredModels(m).size()) - 1, 0);
  }
}

term::Cmd selectHighlightedModel(Model& m) {
  const auto model = selectedModel(m);
  // An empty command is returned before any state changes, so a busy Model keeps its status.
  if (!model || m.busy) return {};
  const auto purpose = selectedModelPurpose(m);
  const std::string purposeName = purpose ? purpose->Purpose : "";
  claimBusy(m, busyAction::modelSelect);
  m.status = "Assigning " + modelName(*model) + " to " + modelPurposeLabel(purposeName) + "...";
  return selectModelCmd(m.transport, purposeName, model->ID);
}

}  // namespace ozmira::tui
