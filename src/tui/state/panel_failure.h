#pragma once

// The failure of an open panel's own action. The panel covers the status
// line, so the failure is drawn inside the panel's frame as well
// (panel_notice.h), even when none of the panel's keys asked: a list the
// panel loads on opening fails there too.

#include <initializer_list>
#include <string>

#include "tui/state/model.h"

namespace ozmira::tui {

// The status becomes `text`; when one of `panels` (those the failed action
// belongs to) is open, that panel shows it too.
void reportFailure(Model& m, std::string text, std::initializer_list<mode> panels);

}  // namespace ozmira::tui
