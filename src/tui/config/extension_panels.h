#pragma once

// The plugins, skills and applications panels: one family. Each loads its
// list whenever it opens, keeps a selection, starts one action at a time on
// the selected row and reloads its list after every successful action.
// Lists outlive the panel and runtime switches until the next load.

#include <optional>
#include <string>

#include "client/methods.h"
#include "protocol/records.h"
#include "term/cmd.h"
#include "term/key.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The openers put the selection on the first row and show the loading text
// only while nothing is held; they leave the status line alone and return
// the list's load.
term::Cmd openPlugins(Model& m);
term::Cmd openSkills(Model& m);
// Without the load: "/apps install" sends the install instead.
void openApps(Model& m);

// The chain in view, trimmed: the routing key of the skill requests.
std::string skillRoutingKey(const Model& m);

// The index kept inside the list, 0 when it is empty.
void clampPluginsSelection(Model& m);
void clampSkillsSelection(Model& m);
void clampAppsSelection(Model& m);

// The row at the panel's index, when there is one.
std::optional<protocol::Plugin> selectedPlugin(const Model& m);
std::optional<protocol::Skill> selectedSkill(const Model& m);
std::optional<protocol::Application> selectedApplication(const Model& m);

// The actions on the selection do nothing without one or while busy.
term::Cmd actOnSelectedPlugin(Model& m, client::PluginAction action);
term::Cmd toggleSelectedPlugin(Model& m);
term::Cmd actOnSelectedSkill(Model& m, bool activate);
term::Cmd toggleSelectedSkill(Model& m);
term::Cmd openSelectedApplication(Model& m);
// Closes the first open instance; without one only says so.
term::Cmd closeSelectedApplication(Model& m);
term::Cmd toggleSelectedApplication(Model& m);

term::Cmd handlePluginsKey(Model& m, const term::KeyMsg& key);
term::Cmd handleSkillsKey(Model& m, const term::KeyMsg& key);
term::Cmd handleAppsKey(Model& m, const term::KeyMsg& key);

}  // namespace ozmira::tui
