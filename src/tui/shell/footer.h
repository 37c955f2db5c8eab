#pragma once

// The one-line footer: the status line on the left, key hints that follow
// the state and the width on the right.

#include <string>
#include <string_view>

#include "tui/state/model.h"

namespace ozmira::tui {

// The text, lower-cased, contains "failed", "error" or "refus".
bool statusIndicatesFailure(std::string_view status);

// Exactly m.width cells.
std::string footerView(const Model& m);

}  // namespace ozmira::tui
