/*
 * Turns plugin, skill and application requests into commands whose replies come back as typed
 * messages. Building a command only stores its arguments in a closure; the client call is made
 * when the command runs, and its outcome is the closure's return value. Each message carries
 * either a payload or an error, and in both cases the transport that was asked. The closure owns a
 * share of that transport, so the raw pointer handed to the client stays valid for the whole call.
 */
#include "tui/config/extension_requests.h"

#include <utility>

#include "base/context.h"
#include "tui/kit/json_text.h"

namespace ozmira::tui {
namespace {

// Each method's deadline counts from the call, made when the command runs.
base::Context callContext() { return base::Context::background(); }

// Msg cannot be deduced, so the caller names it. The braces fill the message by position, so each
// list message must keep its fields in the order payload, error, source.
template <typename Msg, typename Result>
Msg listResult(Result&& listed, const std::shared_ptr<client::Transport>& transport) {
  if (!listed) return Msg{{}, listed.error(), transport};
  // The list is moved out, not copied. Result&& would also bind to a named variable and leave it
  // emptied, so pass a temporary as the callers below do.
  return Msg{std::move(*listed), std::nullopt, transport};
}

// The caller has already built the status by the time it gets here. On failure that text is
// dropped and the message's status stays empty.
template <typename Result>
applicationActionResultMsg actionResult(const Result& done, std::string status,
                                        const std::shared_ptr<client::Transport>& transport) {
  if (!done) return {{}, done.error(), transport};
  return {std::move(status), std::nullopt, transport};
}

}  // namespace

term::Cmd loadPluginsCmd(std::shared_ptr<client::Transport> transport) {
  return term::Cmd("loadPlugins", [transport = std::move(transport)]() -> term::Msg {
    return listResult<pluginsResultMsg>(client::listPlugins(transport.get(), callContext()), transport);
  });
}

term::Cmd loadSkillsCmd(std::shared_ptr<client::Transport> transport, std::string routingKey) {
  // The key is fixed when the command is built; switching chains before it runs does not redirect
  // the request.
  return term::Cmd("loadSkills", [transport = std::move(transport), routingKey = std::move(routingKey)]() -> term::Msg {
    return listResult<skillsResultMsg>(client::listSkills(transport.get(), callContext(), routingKey), transport);
  });
}

term::Cmd loadApplicationsCmd(std::shared_ptr<client::Transport> transport) {
  return term::Cmd("loadApplications", [transport = std::move(transport)]() -> term::Msg {
    return listResult<applicationsResultMsg>(client::listApplications(transport.get(), callContext()), transport);
  });
}

term::Cmd pluginActionCmd(std::shared_ptr<client::Transport> transport, client::PluginAction action, std::string id) {
  return term::Cmd("pluginAction", [transport = std::move(transport), action, id = std::move(id)]() -> term::Msg {
    auto done = client::pluginAction(transport.get(), callContext(), action, id);
    // This message holds the whole result record instead of a ready text, so it does not go
    // through actionResult.
    if (!done) return pluginActionResultMsg{{}, done.error(), transport};
    return pluginActionResultMsg{std::move(*done), std::nullopt, transport};
  });
}

term::Cmd skillActionCmd(std::shared_ptr<client::Transport> transport, bool activate, std::string name,
                         std::string routingKey) {
  return term::Cmd("skillAction", [transport = std::move(transport), activate, name = std::move(name),
                                   routingKey = std::move(routingKey)]() -> term::Msg {
    const client::SkillAction action = activate ? client::SkillAction::Activate : client::SkillAction::Deactivate;
    auto done = client::skillAction(transport.get(), callContext(), action, name, routingKey);
    if (!done) return skillActionResultMsg{{}, done.error(), transport};
    return skillActionResultMsg{std::move(*done), std::nullopt, transport};
  });
}

term::Cmd openApplicationCmd(std::shared_ptr<client::Transport> transport, std::string applicationID,
                             std::string chainID) {
  return term::Cmd("openApplication", [transport = std::move(transport), applicationID = std::move(applicationID),
                                       chainID = std::move(chainID)]() -> term::Msg {
    auto opened = client::openApplication(transport.get(), callContext(), applicationID, chainID);
    // The result may be read only on success, hence the test first. A blank instance id falls back
    // to the id that was sent: "notes-1" gives "Opened notes-1", while " " gives "Opened notes".
    const std::string shown = opened ? firstNonEmpty({opened->InstanceID, applicationID}) : "";
    return actionResult(opened, "Opened " + shown, transport);
  });
}

term::Cmd closeApplicationCmd(std::shared_ptr<client::Transport> transport, std::string instanceID,
                              std::string chainID) {
  return term::Cmd("closeApplication", [transport = std::move(transport), instanceID = std::move(instanceID),
                                        chainID = std::move(chainID)]() -> term::Msg {
    auto closed = client::closeApplication(transport.get(), callContext(), instanceID, chainID);
    // A reply without an instance id still names something, because the id that was sent stands in
    // for it.
    const std::string shown = closed ? firstNonEmpty({closed->InstanceID, instanceID}) : "";
    return actionResult(closed, "Closed " + shown, transport);
  });
}

term::Cmd installApplicationCmd(std::shared_ptr<client::Transport> transport, std::string path) {
  return term::Cmd("installApplication", [transport = std::move(transport), path = std::move(path)]() -> term::Msg {
    auto installed = client::installApplication(transport.get(), callContext(), path);
    // Both candidates come from the reply, since the path that was sent is no application name.
    const std::string shown = installed ? firstNonEmpty({installed->Name, installed->ID}) : "";
    return actionResult(installed, "Installed application " + shown, transport);
  });
}

}  // namespace ozmira::tui
