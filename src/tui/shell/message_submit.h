#pragma once

// Enter in the composer: what it clears, and sending its text as a message.

#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Every submission first empties the composer, deletes its draft and puts
// the palette highlight back on the first row.
void clearSubmittedComposer(Model& m);

// The composer's text (trimmed) and attachments go out as a message to the
// conversation in view, or start a new one: the composer is cleared, the
// prompt remembered, the submission kept until its result and busy set.
// Nothing while busy or with nothing to send. The caller runs a slash
// command instead.
term::Cmd submitComposer(Model& m);

}  // namespace ozmira::tui
