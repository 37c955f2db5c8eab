/*
 * Holds the key handling, selection and actions of three list panels over one model. A key is
 * first tried as a move of the selection, then as an action, a refresh or a close. Actions look up
 * the selected row, refuse when there is none or the model is busy, then claim busy, write the
 * status line and return a command for the caller to run. Since busy is one flag in the model, an
 * action started in one panel also holds back those of the other two.
 */
#include "tui/config/extension_panels.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/format.h"
#include "tui/config/extension_requests.h"
#include "tui/kit/list_rules.h"

namespace ozmira::tui {
namespace {

template <typename Item>
int count(const std::vector<Item>& list) {
  return static_cast<int>(list.size());
}

// The row is copied out, so callers can change the model and still use it. An index outside the
// list, negative ones included, gives nothing.
template <typename Item>
std::optional<Item> at(const std::vector<Item>& list, int64_t index) {
  if (index < 0 || index >= count(list)) return std::nullopt;
  return list[static_cast<size_t>(index)];
}

// The upper bound is kept at 0 or more because std::clamp needs it no lower than the lower one; an
// empty list would otherwise pass -1.
void clampIndex(int64_t& index, int n) { index = std::clamp<int64_t>(index, 0, std::max(n - 1, 0)); }

// The keys every panel of the family moves its selection with; true when
// the key was one of them.
bool moveSelection(int64_t& index, int n, const std::string& key) {
  if (key == "up" || key == "k") {
    // Steps go round the ends: with 5 rows, up from 0 gives 4 and down from 4 gives 0.
    index = wrapIndex(static_cast<int>(index), -1, n);
  } else if (key == "down" || key == "j") {
    index = wrapIndex(static_cast<int>(index), +1, n);
  } else if (key == "home" || key == "g") {
    index = 0;
  } else if (key == "end" || key == "G") {
    index = std::max(n - 1, 0);
  } else {
    // The index is untouched here, and the handler goes on to try the key as one of its own.
    return false;
  }
  return true;
}

bool closes(const std::string& key) { return key == "q" || key == "esc"; }

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when an action is added. Reload leaves the switch, which gives the function a return on its last
// line.
std::string_view pluginActionWord(client::PluginAction action) {
  switch (action) {
    case client::PluginAction::Enable:
      return "Enable";
    case client::PluginAction::Disable:
      return "Disable";
    case client::PluginAction::Reload:
      break;
  }
  return "Reload";
}

}  // namespace

term::Cmd openPlugins(Model& m) {
  m.mode = modePlugins;
  m.pluginsIndex = 0;
  // Read from the list held at this moment: with rows held the flag is false and they stay in view
  // while the new load runs.
  m.pluginsLoading = m.plugins.empty();
  clampPluginsSelection(m);
  return loadPluginsCmd(m.transport);
}

term::Cmd openSkills(Model& m) {
  m.mode = modeSkills;
  m.skillsIndex = 0;
  m.skillsLoading = m.skills.empty();
  clampSkillsSelection(m);
  return loadSkillsCmd(m.transport, skillRoutingKey(m));
}

void openApps(Model& m) {
  m.mode = modeApps;
  m.appsIndex = 0;
  m.appsLoading = m.applications.empty();
  clampAppsSelection(m);
}

// Loading and acting both take their key from here, so a skill is acted on under the key it was
// listed with for as long as the chain in view stays the same.
std::string skillRoutingKey(const Model& m) { return std::string(base::trimSpace(m.chainID)); }

void clampPluginsSelection(Model& m) { clampIndex(m.pluginsIndex, count(m.plugins)); }
void clampSkillsSelection(Model& m) { clampIndex(m.skillsIndex, count(m.skills)); }
void clampAppsSelection(Model& m) { clampIndex(m.appsIndex, count(m.applications)); }

std::optional<protocol::Plugin> selectedPlugin(const Model& m) { return at(m.plugins, m.pluginsIndex); }
std::optional<protocol::Skill> selectedSkill(const Model& m) { return at(m.skills, m.skillsIndex); }
std::optional<protocol::Application> selectedApplication(const Model& m) {
  return at(m.applications, m.appsIndex);
}

term::Cmd actOnSelectedPlugin(Model& m, client::PluginAction action) {
  const std::optional<protocol::Plugin> plugin = selectedPlugin(m);
  // A refusal comes before any change, so the status line keeps what the running action wrote.
  if (!plugin || m.busy) return {};
  // Busy is claimed before the command is handed back, so a second key press cannot start another
  // action while this one is pending.
  claimBusy(m, busyAction::pluginAction);
  m.status = fmt::format("{} plugin {}...", pluginActionWord(action), plugin->ID);
  return pluginActionCmd(m.transport, action, plugin->ID);
}

// The direction follows the row as last loaded. The busy check is left to the action it calls.
term::Cmd toggleSelectedPlugin(Model& m) {
  const std::optional<protocol::Plugin> plugin = selectedPlugin(m);
  if (!plugin) return {};
  return actOnSelectedPlugin(m, plugin->IsEnabled ? client::PluginAction::Disable : client::PluginAction::Enable);
}

term::Cmd actOnSelectedSkill(Model& m, bool activate) {
  const std::optional<protocol::Skill> skill = selectedSkill(m);
  if (!skill || m.busy) return {};
  claimBusy(m, busyAction::skillAction);
  // Skills are addressed by name, where plugins and applications go by ID.
  m.status = fmt::format("{} skill {}...", activate ? "Activate" : "Deactivate", skill->Name);
  return skillActionCmd(m.transport, activate, skill->Name, skillRoutingKey(m));
}

term::Cmd toggleSelectedSkill(Model& m) {
  const std::optional<protocol::Skill> skill = selectedSkill(m);
  if (!skill) return {};
  return actOnSelectedSkill(m, !skill->IsActive);
}

// Open instances are not looked at, so the direct key asks for an opening even when some exist;
// only the toggle chooses by them.
term::Cmd openSelectedApplication(Model& m) {
  const std::optional<protocol::Application> app = selectedApplication(m);
  if (!app || m.busy) return {};
  claimBusy(m, busyAction::applicationAction);
  m.status = fmt::format("Opening application {}...", app->ID);
  return openApplicationCmd(m.transport, app->ID, m.chainID);
}

term::Cmd closeSelectedApplication(Model& m) {
  const std::optional<protocol::Application> app = selectedApplication(m);
  if (!app || m.busy) return {};
  // Busy is not claimed on this path, as no command would follow to end it. While another action
  // runs, the check above returns first and this message is not written.
  if (app->OpenInstances.empty()) {
    m.status = "No open instances for " + app->ID;
    return {};
  }
  // The reference points into the local copy of the row, which lives until the function returns. A
  // blank ID is passed on like any other.
  const std::string& instance = app->OpenInstances.front().InstanceID;
  claimBusy(m, busyAction::applicationAction);
  m.status = fmt::format("Closing application instance {}...", instance);
  return closeApplicationCmd(m.transport, instance, m.chainID);
}

term::Cmd toggleSelectedApplication(Model& m) {
  const std::optional<protocol::Application> app = selectedApplication(m);
  if (!app) return {};
  // A single open instance is enough to make this a close; it opens only when there are none.
  return app->OpenInstances.empty() ? openSelectedApplication(m) : closeSelectedApplication(m);
}

term::Cmd handlePluginsKey(Model& m, const term::KeyMsg& key) {
  const std::string& name = key.name;
  if (moveSelection(m.pluginsIndex, count(m.plugins), name)) return {};
  if (name == "enter" || name == " ") return toggleSelectedPlugin(m);
  if (name == "e") return actOnSelectedPlugin(m, client::PluginAction::Enable);
  if (name == "d") return actOnSelectedPlugin(m, client::PluginAction::Disable);
  // Case matters: R reloads the selected plugin, while r below fetches the list again.
  if (name == "R") return actOnSelectedPlugin(m, client::PluginAction::Reload);
  // A refresh neither checks nor claims busy, so it works during an action. Unlike the opener it
  // sets the loading flag even when rows are held.
  if (name == "r") {
    m.pluginsLoading = true;
    m.status = "Refreshing plugins...";
    return loadPluginsCmd(m.transport);
  }
  // Closing changes the mode alone; the list, the index and a running action stay as they are.
  if (closes(name)) m.mode = modeMain;
  return {};
}

term::Cmd handleSkillsKey(Model& m, const term::KeyMsg& key) {
  const std::string& name = key.name;
  if (moveSelection(m.skillsIndex, count(m.skills), name)) return {};
  if (name == "enter" || name == " ") return toggleSelectedSkill(m);
  if (name == "a") return actOnSelectedSkill(m, true);
  if (name == "d") return actOnSelectedSkill(m, false);
  if (name == "r") {
    m.skillsLoading = true;
    m.status = "Refreshing skills...";
    return loadSkillsCmd(m.transport, skillRoutingKey(m));
  }
  if (closes(name)) m.mode = modeMain;
  return {};
}

term::Cmd handleAppsKey(Model& m, const term::KeyMsg& key) {
  const std::string& name = key.name;
  if (moveSelection(m.appsIndex, count(m.applications), name)) return {};
  if (name == "enter" || name == " ") return toggleSelectedApplication(m);
  if (name == "o") return openSelectedApplication(m);
  if (name == "c" || name == "x") return closeSelectedApplication(m);
  if (name == "r") {
    m.appsLoading = true;
    m.status = "Refreshing applications...";
    return loadApplicationsCmd(m.transport);
  }
  if (closes(name)) m.mode = modeMain;
  return {};
}

}  // namespace ozmira::tui
