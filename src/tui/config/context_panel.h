#pragma once

// The project-context panel: which rule files the runtime finds for the
// working directory, and whether the attached session's snapshot of them
// still matches. Read-only apart from a refresh.

#include "term/cmd.h"
#include "term/key.h"
#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Opens the panel and asks for the context again, even while a request is
// outstanding.
term::Cmd openWorkspaceContext(Model& m);

// Keeps contextIndex inside the held rule files, 0 when there are none.
void clampContextSelection(Model& m);

term::Cmd handleContextKey(Model& m, const term::KeyMsg& key);

// A left press at body row y of the panel in `rect` selects the rule file
// drawn there; nothing else happens.
void handleContextMouse(Model& m, const modalRect& rect, int y);

// A wheel step moves the selection, clamped to the files.
void handleContextWheel(Model& m, int step);

// Rule-file rows of a panel `panelHeight` rows high: max(1, h - 15). Also
// the page of pgup and pgdown.
int contextPageRows(int panelHeight);

}  // namespace ozmira::tui
