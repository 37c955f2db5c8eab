#pragma once

// Taking in the answers to the provider panel's sync and the provider
// form's saves. Each releases its own claim on busy; a success reports
// itself and reloads the catalog, which brings the changed providers and
// models.

#include "term/cmd.h"
#include "tui/catalog/catalog_requests.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// "Models synced · N available" and a reload, or "Model sync failed: ".
term::Cmd handleProviderSyncResult(Model& m, const providerSyncResultMsg& msg);

// "Provider created · " and the new model's label, back to the provider
// panel and a reload; a failure leaves the form open with what was typed.
term::Cmd handleProviderAddResult(Model& m, const providerAddResultMsg& msg);

// "Provider updated · " and its name, back to the provider panel and a
// reload; a failure leaves the form open.
term::Cmd handleProviderUpdateResult(Model& m, const providerUpdateResultMsg& msg);

}  // namespace ozmira::tui
