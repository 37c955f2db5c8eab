#pragma once

// Taking in a loaded catalog.

#include "tui/catalog/catalog_requests.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// A failure leaves the held catalog and reports "Provider catalog failed: "
// and its text. A success replaces models, purposes, providers and the
// current model, completes them and clamps the cursors where the user left
// them; the status line stays. busy is not touched: the load never sets it.
void handleCatalogResult(Model& m, const catalogResultMsg& msg);

}  // namespace ozmira::tui
