#pragma once

// The update loop's dispatch: every message reaches Model::Update, which
// hands it to updateInner and then keeps the animation tick running while
// something animates.

#include "term/cmd.h"
#include "term/key.h"
#include "term/msg.h"
#include "tui/state/model.h"

namespace ozmira::tui {

inline constexpr auto kSpinnerInterval = std::chrono::milliseconds(150);

// One switch over the message's type; returns at most one command.
term::Cmd updateInner(Model& m, term::Msg msg);

// busy, or a chain marked working.
bool anyActivity(const Model& m);
// Something animates: activity, or a header or sidebar title too wide.
bool needsTicker(const Model& m);
// Schedules the tick when something animates and none is scheduled.
term::Cmd ensureSpinner(Model& m);

// One tick after kSpinnerInterval.
term::Cmd spinnerTickCmd();

}  // namespace ozmira::tui
