#pragma once

// The memory panel's screen: the readiness of vector setup, then a window
// of rows with a badge each, the selected row's text under it, and the edit
// line while a row is edited. Secret values show only whether they are set.

#include <string>

#include "protocol/records.h"
#include "tui/state/model.h"

namespace ozmira::tui {

std::string memoryModalView(const Model& m);

// The edit line, `width` cells: the options as chips, the chosen one
// highlighted, or the text input in its box.
std::string memoryEditingDetail(const Model& m, int width, const protocol::ConfigField& field);

}  // namespace ozmira::tui
