#pragma once

// The version report and the two background commands of the version and
// update panel: an update check and an update apply against the registry.

#include <chrono>
#include <string>

#include "term/cmd.h"

namespace ozmira::tui {

inline constexpr auto kUpdateCheckDeadline = std::chrono::seconds(25);

// The running build's identity and the install record (or why there is
// none), read anew at every call.
std::string versionReport();

// The check under kUpdateCheckDeadline: updateCheckResultMsg.
term::Cmd updateCheckCmd();
// The apply with the engine's defaults under its own ten-minute deadline:
// updateApplyResultMsg.
term::Cmd updateApplyCmd();

}  // namespace ozmira::tui
