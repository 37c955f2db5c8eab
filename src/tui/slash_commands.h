#pragma once

// The slash commands: a composer text beginning with "/" sent with Enter,
// or the command of the palette row highlighted then.

#include <string_view>

#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Whether the text's first word, in any case, names a command.
bool namesSlashCommand(std::string_view text);

// Runs one command. Its first word, in any case, names it; the rest of the
// text, trimmed and as typed, is its argument, which commands without one
// ignore. An unknown word says so in the status line and changes nothing
// else.
term::Cmd handleCommand(Model& m, std::string_view text);

}  // namespace ozmira::tui
