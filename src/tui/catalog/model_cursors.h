#pragma once

// Opening the model-routes panel and moving its three cursors (purposes,
// providers, models), and assigning the highlighted model. Single steps
// wrap around a list; pages and jumps stop at its ends.

#include <string_view>

#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Opens the panel on the purpose the text names (blank: "brain_thinking";
// an unknown name leaves the purpose cursor), the models column focused,
// the search cleared and stopped, the cursors on the purpose's current
// model. It loads nothing: its callers start the catalog load beside it.
void openModelPickerForPurpose(Model& m, std::string_view purpose);
void openModelPicker(Model& m);

// The purpose cursor one step on: the search is cleared and stopped, and
// the other cursors follow the new purpose's current model.
void moveModelPurpose(Model& m, int step);
// The provider cursor one step on; the model cursor on the purpose's
// current model when the new provider lists it, else on the first model.
void moveModelProvider(Model& m, int step);
// The focused column's cursor one step on.
void moveFocusedModelColumn(Model& m, int step);
// The focused column's cursor a page (the rows a column shows) up for a
// negative direction, down for a positive one.
void pageFocusedModelColumn(Model& m, int direction);
// The focused column's cursor on its first row, or on its last.
void jumpFocusedModelColumn(Model& m, bool first);

// Ends the search: the input loses the keyboard; its text keeps filtering.
void stopModelSearch(Model& m);
// Empties, stops and blurs the search.
void clearModelSearch(Model& m);

// With a model highlighted and nothing in flight: busy, the status
// "Assigning <model> to <purpose>...", and "model.select" for the selected
// purpose. Otherwise nothing.
term::Cmd selectHighlightedModel(Model& m);

}  // namespace ozmira::tui
