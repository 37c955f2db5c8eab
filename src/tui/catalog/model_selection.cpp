/*
 * Records a model as the one assigned to a purpose. A purpose that normalises to nothing becomes
 * brain_thinking, the only one that also moves the current model and the Selected flags.
 */
#include "protocol/purposes.h"
#include "tui/catalog/catalog.h"
#include "tui/state/catalog_selection.h"
#include "tui/state/model.h"

namespace ozmira::tui {

void applyModelSelection(Model& m, const std::string& purpose, const protocol::Model& model) {
  ensureModelPurposes(m);
  std::string normalized = protocol::NormalizeModelPurpose(purpose);
  if (normalized.empty()) normalized = "brain_thinking";
  for (auto& entry : m.modelPurposes) {
    if (entry.Purpose != normalized) continue;
    entry.CurrentModelID = model.ID;
    entry.CurrentModel = model;
    break;
  }
  if (normalized == "brain_thinking") {
    m.current = model;
    for (auto& held : m.models) held.Selected = held.ID == model.ID;
  }
  // Last, so the cursors follow the assignments just written.
  syncModelSelection(m);
}

}  // namespace ozmira::tui
