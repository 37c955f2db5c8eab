#pragma once

// The requests of the plugins, skills and applications panels and what
// each reports back. Every command captures the transport and the values it
// sends; without a transport it reports "transport unavailable" at once.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "client/methods.h"
#include "client/transport.h"
#include "protocol/records.h"
#include "term/cmd.h"

namespace ozmira::tui {

struct pluginsResultMsg {
  std::vector<protocol::Plugin> plugins;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

struct skillsResultMsg {
  std::vector<protocol::Skill> skills;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

struct applicationsResultMsg {
  std::vector<protocol::Application> apps;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

struct pluginActionResultMsg {
  protocol::PluginActionResult result;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

struct skillActionResultMsg {
  protocol::SkillActionResult result;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

// An open, close or install: `status` is the text a success shows.
struct applicationActionResultMsg {
  std::string status;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

// "plugins.list": pluginsResultMsg.
term::Cmd loadPluginsCmd(std::shared_ptr<client::Transport> transport);

// "skills.list" for the routing key (left out when empty): skillsResultMsg.
term::Cmd loadSkillsCmd(std::shared_ptr<client::Transport> transport, std::string routingKey);

// "applications.list": applicationsResultMsg.
term::Cmd loadApplicationsCmd(std::shared_ptr<client::Transport> transport);

// "plugins.enable", "plugins.disable" or "plugins.reload": pluginActionResultMsg.
term::Cmd pluginActionCmd(std::shared_ptr<client::Transport> transport, client::PluginAction action, std::string id);

// "skills.activate" or "skills.deactivate": skillActionResultMsg.
term::Cmd skillActionCmd(std::shared_ptr<client::Transport> transport, bool activate, std::string name,
                         std::string routingKey);

// "applications.open": "Opened " and the instance's id, else the
// application's.
term::Cmd openApplicationCmd(std::shared_ptr<client::Transport> transport, std::string applicationID,
                             std::string chainID);

// "applications.close": "Closed " and the returned instance's id, else the
// one sent.
term::Cmd closeApplicationCmd(std::shared_ptr<client::Transport> transport, std::string instanceID,
                              std::string chainID);

// "applications.install" of a path as typed: "Installed application " and
// the application's name, else its id.
term::Cmd installApplicationCmd(std::shared_ptr<client::Transport> transport, std::string path);

}  // namespace ozmira::tui
