#pragma once

// What the shell asks of the model catalog, which defines it: a model
// assigned to a purpose, by the runtime's event or the answer to a choice.

#include <string>

#include "protocol/records.h"

namespace ozmira::tui {

class Model;

// Records the model as the purpose's current model (an unknown purpose is
// "brain_thinking", whose model is also the runtime's current one and the
// selected entry of the models), then points the catalog cursors at it.
void applyModelSelection(Model& m, const std::string& purpose, const protocol::Model& model);

}  // namespace ozmira::tui
