#pragma once

// Clicks and wheel steps in the plugins, skills and applications panels.
// y is the body row of the press: 0 is the count header.

#include "term/cmd.h"
#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Any line of the selected entry (its notes included) acts as Enter on it;
// a line of another entry selects that one. The header, the blank line and
// the rows below the last entry do nothing.
term::Cmd handlePluginsMouse(Model& m, const modalRect& rect, int y);
term::Cmd handleSkillsMouse(Model& m, const modalRect& rect, int y);
term::Cmd handleAppsMouse(Model& m, const modalRect& rect, int y);

// A wheel step of the open panel's selection, clamped, wherever the
// pointer is.
void handlePluginsWheel(Model& m, int step);
void handleSkillsWheel(Model& m, int step);
void handleAppsWheel(Model& m, int step);

}  // namespace ozmira::tui
