#pragma once

// The screen of the open panel, chosen by the state's mode.

#include <string>

namespace ozmira::tui {

class Model;

// The panel view for m.mode; a mode without a panel of its own shows the
// help panel.
std::string modalView(const Model& m);

}  // namespace ozmira::tui
