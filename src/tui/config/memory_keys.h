#pragma once

// Keys of the memory panel: moving over the rows, switching learning on
// (only once vector setup is complete) or off, and editing a setup field
// with the settings panel's option cursor and text input.

#include "term/cmd.h"
#include "term/key.h"
#include "tui/state/model.h"

namespace ozmira::tui {

term::Cmd handleMemoryKey(Model& m, const term::KeyMsg& key);

// Enter on the selected row: a learning switch is saved at once (switching
// on while setup is incomplete moves to the setup rows instead), any other
// row gets an edit. Nothing without a row or while busy.
term::Cmd beginMemoryEdit(Model& m);

// The keys while a row is edited; none of them looks at busy.
term::Cmd handleMemoryEditKey(Model& m, const term::KeyMsg& key);

// Ends an edit without saving.
void endMemoryEdit(Model& m);

// Opens the panel and loads the schema ("/memory").
term::Cmd openMemoryPanel(Model& m);

}  // namespace ozmira::tui
