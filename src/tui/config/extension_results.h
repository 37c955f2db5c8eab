#pragma once

// Applying the results of the plugins, skills and applications requests.
// An action's result releases its claim on busy; a list leaves busy to the
// action that holds it. They apply whatever panel is open.

#include "term/cmd.h"
#include "tui/config/extension_requests.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// A list load clears its loading mark; a failure keeps the list and
// selection held before.
void handlePluginsResult(Model& m, const pluginsResultMsg& msg);
void handleSkillsResult(Model& m, const skillsResultMsg& msg);
void handleApplicationsResult(Model& m, const applicationsResultMsg& msg);

// A successful action loads its list again; a failed one leaves it.
term::Cmd handlePluginActionResult(Model& m, const pluginActionResultMsg& msg);
term::Cmd handleSkillActionResult(Model& m, const skillActionResultMsg& msg);
term::Cmd handleApplicationActionResult(Model& m, const applicationActionResultMsg& msg);

}  // namespace ozmira::tui
