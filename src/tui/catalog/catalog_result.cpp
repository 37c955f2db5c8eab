/*
 * Puts a loaded catalog into the Model, or reports why the load failed.
 */
#include "tui/catalog/catalog_result.h"

#include "tui/catalog/catalog.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {

void handleCatalogResult(Model& m, const catalogResultMsg& msg) {
  if (msg.err) {
    reportFailure(m, "Provider catalog failed: " + msg.err->message(), {modeModel, modeProvider});
    return;
  }
  m.models = msg.models;
  m.modelPurposes = msg.purposes;
  m.providers = msg.providers;
  m.current = msg.current;
  // Both completions read the new models or current model, and clamping needs the finished lists.
  ensureProviders(m);
  ensureModelPurposes(m);
  clampCatalogSelection(m);
}

}  // namespace ozmira::tui
