/*
 * Applies finished requests to the model. A list result clears its loading mark and then either
 * replaces the held list or records the failure. An action result frees its busy claim and, on
 * success, sets the mark again and returns the command that fetches the list, whose result comes
 * back through the list handlers.
 */
#include "tui/config/extension_results.h"

#include <fmt/format.h>

#include "tui/config/extension_panels.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {

void handlePluginsResult(Model& m, const pluginsResultMsg& msg) {
  m.pluginsLoading = false;
  if (msg.err) {
    reportFailure(m, "Plugins load failed: " + msg.err->message(), {modePlugins});
    // The text is read back from m.status, so this has to follow reportFailure.
    m.pluginsLoadFailure = m.status;
    return;
  }
  m.pluginsLoadFailure.clear();
  m.plugins = msg.plugins;
  // The selection may point past the end of a shorter list, so it is clamped after the swap: index
  // 7 with three plugins becomes 2.
  clampPluginsSelection(m);
  m.status = fmt::format("Plugins · {} installed", m.plugins.size());
}

void handleSkillsResult(Model& m, const skillsResultMsg& msg) {
  m.skillsLoading = false;
  if (msg.err) {
    reportFailure(m, "Skills load failed: " + msg.err->message(), {modeSkills});
    m.skillsLoadFailure = m.status;
    return;
  }
  m.skillsLoadFailure.clear();
  m.skills = msg.skills;
  clampSkillsSelection(m);
  m.status = fmt::format("Skills · {} available", m.skills.size());
}

void handleApplicationsResult(Model& m, const applicationsResultMsg& msg) {
  m.appsLoading = false;
  if (msg.err) {
    reportFailure(m, "Applications load failed: " + msg.err->message(), {modeApps});
    m.appsLoadFailure = m.status;
    return;
  }
  m.appsLoadFailure.clear();
  m.applications = msg.apps;
  clampAppsSelection(m);
  m.status = fmt::format("Apps · {} installed", m.applications.size());
}

term::Cmd handlePluginActionResult(Model& m, const pluginActionResultMsg& msg) {
  // Released before the error test, so that a failed action frees its claim too.
  releaseBusy(m, busyAction::pluginAction);
  if (msg.err) {
    reportFailure(m, "Plugin action failed: " + msg.err->message(), {modePlugins});
    return {};
  }
  // This text stands until the reloaded list arrives and puts its count in the status.
  m.status = "Plugin " + msg.result.Status + " · " + msg.result.ID;
  m.pluginsLoading = true;
  return loadPluginsCmd(m.transport);
}

term::Cmd handleSkillActionResult(Model& m, const skillActionResultMsg& msg) {
  releaseBusy(m, busyAction::skillAction);
  if (msg.err) {
    reportFailure(m, "Skill action failed: " + msg.err->message(), {modeSkills});
    return {};
  }
  m.status = "Skill " + msg.result.Status + " · " + msg.result.Name;
  m.skillsLoading = true;
  // The key is read from the model now, so the list fetched is the one for the current chain, even
  // if the action was sent for another.
  return loadSkillsCmd(m.transport, skillRoutingKey(m));
}

term::Cmd handleApplicationActionResult(Model& m, const applicationActionResultMsg& msg) {
  releaseBusy(m, busyAction::applicationAction);
  if (msg.err) {
    reportFailure(m, "Application action failed: " + msg.err->message(), {modeApps});
    // An install opened the panel on an empty list with the loading mark
    // set: the empty text shows again, not the loading one.
    m.appsLoading = false;
    return {};
  }
  m.status = msg.status;
  m.appsLoading = true;
  return loadApplicationsCmd(m.transport);
}

}  // namespace ozmira::tui
