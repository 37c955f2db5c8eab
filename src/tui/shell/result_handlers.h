#pragma once

// The shell's cases for the results of its own requests: each clears what
// its action set, reports a failure in the status line with the action's
// prefix, stores the result and returns at most one follow-up command.

#include <string_view>

#include "term/cmd.h"
#include "tui/state/model.h"
#include "tui/state/result_messages.h"

namespace ozmira::tui {

// Attaches the conversation to the answered session and chain and loads
// the chain's history and the chain list; a failure puts the prompt back.
term::Cmd handleSendResult(Model& m, const sendResultMsg& msg);
term::Cmd handleResumeResult(Model& m, const resumeResultMsg& msg);
term::Cmd handleStopResult(Model& m, const stopResultMsg& msg);
// A failure only drops the reload that events asked for meanwhile; after
// a success that reload starts.
term::Cmd handleChainsResult(Model& m, const chainsResultMsg& msg);
// Merged into the chain asked for, wherever the view is now.
term::Cmd handleHistoryResult(Model& m, historyResultMsg&& msg);
term::Cmd handleOlderHistoryResult(Model& m, olderHistoryResultMsg&& msg);
// What the status line begins with when the daemon did not accept a
// shutdown.
inline constexpr std::string_view kShutdownFailedStatus = "Shutdown failed: ";
term::Cmd handleShutdownResult(Model& m, const shutdownResultMsg& msg);
void handleModelSelectResult(Model& m, const modelSelectResultMsg& msg);
// Copied files and images become attachments, and so does text naming
// existing paths; other text goes into the composer as if typed.
void handleClipboardResult(Model& m, const clipboardResultMsg& msg);
void handleClipboardWriteResult(Model& m, const clipboardWriteResultMsg& msg);

}  // namespace ozmira::tui
