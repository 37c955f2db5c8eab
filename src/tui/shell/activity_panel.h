#pragma once

// The activity panel (Ctrl+F, "/activity", "/search"): every entry of the
// chain in view as one row, filtered by a search text, with a detail pane
// for the selected row and its whole text copied on request. The rows are
// kept by the model's activity row cache, brought up to the chain's nodes
// once per key, click, wheel step or frame; a search key filters the rows
// already made. Also the copy targets of the main screen (Ctrl+Y, "/copy").

#include <string>
#include <string_view>
#include <vector>

#include "term/cmd.h"
#include "term/key.h"
#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"
#include "tui/timeline/activity_entries.h"
#include "tui/timeline/copy_targets.h"

namespace ozmira::tui {

// The rows of the chain in view under the current search text; valid
// until the rows are asked for again.
const activityRowList& activityEntries(const Model& m);

// Opens the panel filtered by the trimmed query with the search input
// unfocused: on the oldest matching row for a query, else on the newest.
void openActivity(Model& m, std::string_view query);

// List rows the panel shows in a rectangle of this height: (h-7)/2 within
// 4..9.
int activityListRows(int height);

term::Cmd handleActivityKey(Model& m, const term::KeyMsg& key);
// A left click on body row `row` of the panel laid out in `rect`: the
// search line starts searching, a list row selects its entry or, when
// already selected, opens or folds its details.
void handleActivityMouse(Model& m, const modalRect& rect, int row);
// The wheel: the selection moves by `step` rows, clamped.
void handleActivityWheel(Model& m, int step);

std::string activityModalView(const Model& m);

// The copy target of the chain in view (copyTargetIn over its nodes).
copyChoice copyTarget(const Model& m, std::string_view argument);
// Ctrl+Y and "/copy": the clipboard write of the target with the status
// "Copying <label>...", or "Nothing available to copy" and no command.
term::Cmd copyTargetCmd(Model& m, std::string_view argument);

}  // namespace ozmira::tui
