#pragma once

// The sessions panel (Ctrl+R, "/chains"): the chains a session can be
// resumed at, and resuming one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.h"
#include "term/cmd.h"
#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The chains with a session id that are not main, in the runtime's order.
// Valid while m.chains is not changed.
std::vector<const protocol::Chain*> resumeChoices(const Model& m);

// Opens the panel on its first row and asks for a fresh chain list.
term::Cmd openResumePanel(Model& m);

// Sets busy and asks the runtime to attach to the chain in the working
// directory.
term::Cmd startResume(Model& m, const protocol::Chain& chain);

// The first resumable chain whose id or session id begins with the query,
// or whose label holds it (all compared lower-cased, the query trimmed).
std::optional<protocol::Chain> findResumeChoice(const Model& m, std::string_view query);

// A click on body row `row` (0 is the first line under the subtitle) of
// the panel drawn in `rect` resumes the choice drawn there at once; a row
// below the last choice, an empty list or a resume in flight do nothing.
term::Cmd handleResumeMouse(Model& m, const modalRect& rect, int row);

// The whole screen with the panel in the default rectangle: a window of
// the choices around resumeIndex (kept inside the list), each indented by
// its depth, and a position counter.
std::string resumeModalView(const Model& m);

}  // namespace ozmira::tui
