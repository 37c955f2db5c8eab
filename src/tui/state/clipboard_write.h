#pragma once

// The clipboard write, which the shell defines: what the panels that copy
// (the API token row among them) call to put text on the clipboard.

#include <string>

#include "term/cmd.h"

namespace ozmira::tui {

// Puts text on the clipboard: clipboardWriteResultMsg carrying label. This
// is the one clipboard write of the client; whoever copies uses it.
term::Cmd copyTextCmd(std::string text, std::string label);

}  // namespace ozmira::tui
