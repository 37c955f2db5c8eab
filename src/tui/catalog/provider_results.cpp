/*
 * Applies finished provider requests to the model: each handler gives up its busy claim, then
 * either reports the error and returns an empty command, or sets the status and returns the
 * catalog reload.
 */
#include "tui/catalog/provider_results.h"

#include <string>

#include "tui/kit/display_text.h"
#include "tui/kit/labels.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {

term::Cmd handleProviderSyncResult(Model& m, const providerSyncResultMsg& msg) {
  // Released ahead of the error check, so the failure path cannot leave the model busy.
  releaseBusy(m, busyAction::providerSync);
  if (msg.err) {
    reportFailure(m, "Model sync failed: " + msg.err->message(), {modeModel, modeProvider, modeProviderForm});
    return {};
  }
  m.status = "Models synced · " + std::to_string(msg.models.size()) + " available";
  return loadCatalogCmd(m.transport);
}

term::Cmd handleProviderAddResult(Model& m, const providerAddResultMsg& msg) {
  releaseBusy(m, busyAction::providerAdd);
  if (msg.err) {
    reportFailure(m, "Provider setup failed: " + msg.err->message(), {modeProvider, modeProviderForm});
    return {};
  }
  m.status = "Provider created · " + modelLabel(msg.model);
  // Reached only after a success; the failure branch has already returned with the mode untouched.
  m.mode = modeProvider;
  return loadCatalogCmd(m.transport);
}

term::Cmd handleProviderUpdateResult(Model& m, const providerUpdateResultMsg& msg) {
  releaseBusy(m, busyAction::providerUpdate);
  if (msg.err) {
    reportFailure(m, "Provider update failed: " + msg.err->message(), {modeProvider, modeProviderForm});
    return {};
  }
  // A name may hold line breaks; "Acme\nCloud" has to read "Acme Cloud" in the status.
  m.status = "Provider updated · " + sanitizeLabelText(msg.provider.Name);
  m.mode = modeProvider;
  return loadCatalogCmd(m.transport);
}

}  // namespace ozmira::tui
