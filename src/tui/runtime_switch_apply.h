#pragma once

// Installing the connection a runtime switch made: the new transport and
// configuration, and the new runtime's hello snapshot in place of
// everything the old runtime's conversations left behind.

#include "protocol/records.h"
#include "term/cmd.h"
#include "tui/catalog/runtime_switch.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// "Runtime switch failed: ..." with the old connection kept, or the new
// connection installed.
term::Cmd handleRuntimeSwitchResult(Model& m, const runtimeSwitchResultMsg& msg);

// Installs a successful switch's connection, closes the one it replaced
// (whose messages are ignored from now on) and waits for the new one's
// events.
term::Cmd applyRuntimeSwitch(Model& m, const runtimeSwitchResultMsg& msg);

// The runtime's lists from the snapshot; the per-conversation state
// emptied, no conversation in view, the catalog completed again.
void applyHelloSnapshot(Model& m, const protocol::HelloResult& hello);

}  // namespace ozmira::tui
