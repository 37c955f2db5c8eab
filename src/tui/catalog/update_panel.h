#pragma once

// The version and update panel: the version report, the last update
// check's report and the last apply's report in one scrolling text, and
// starting a check or an apply from it.

#include <string>
#include <string_view>
#include <vector>

#include "term/cmd.h"
#include "term/key.h"
#include "tui/state/model.h"
#include "tui/state/result_messages.h"

namespace ozmira::tui {

// Opens the panel at its top and starts the action: "check" or "apply"
// (refused while busy), anything else only opens it.
term::Cmd openUpdatePanel(Model& m, std::string_view action);

term::Cmd handleUpdatePanelKey(Model& m, const term::KeyMsg& key);

// Lines per page for a panel of that height: max(height - 9, 6).
int updatePanelPageRows(int panelHeight);
// The offset kept between 0 and the last full page.
void clampUpdatePanelOffset(Model& m);
// The version report, then the check report (or its working lines while a
// check runs), then the apply report, each after a blank line; trailing
// blank lines dropped.
std::vector<std::string> updatePanelLines(const Model& m);
std::string updatePanelModalView(const Model& m);

// Store what a check or apply produced and say how it went. The caller has
// released the action's claim on busy; it also opens the panel from the
// main screen.
void applyUpdateCheckResult(Model& m, const updateCheckResultMsg& msg);
void applyUpdateApplyResult(Model& m, const updateApplyResultMsg& msg);

}  // namespace ozmira::tui
