#pragma once

// The failure of an open panel's own action. The panel covers the status
// line, so the failure is drawn inside the panel's frame as well: on its
// subtitle row, for as long as the panel stays open and the failure is
// still the status line's latest text (a retry or a success replaces it).

#include <initializer_list>
#include <string>
#include <string_view>

#include "tui/state/model.h"

namespace ozmira::tui {

// The status becomes `text`; when one of `panels` (those the failed action
// belongs to) is open, that panel shows it too.
void reportFailure(Model& m, std::string text, std::initializer_list<mode> panels);

// The failure the open panel shows; empty for none.
std::string_view openPanelFailure(const Model& m);

// Forgets a failure whose panel is no longer the open one, so opening it
// again starts clean.
void forgetClosedPanelFailure(Model& m);

}  // namespace ozmira::tui
