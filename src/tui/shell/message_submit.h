#pragma once

// Enter in the composer sends its text as a message.

#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The composer's text (trimmed) and attachments go out as a message to the
// conversation in view, or start a new one: the composer is cleared, the
// prompt remembered, the submission kept until its result and busy set.
// Nothing while busy or with nothing to send, and nothing yet for a slash
// command, which stays in the composer.
term::Cmd submitComposer(Model& m);

}  // namespace ozmira::tui
