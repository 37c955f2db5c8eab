/*
 * Holds the wire names and waiting times as compile-time constants, then pairs them in one table.
 * A sender takes its method's name and its deadline constant, while the table lets code walk the
 * whole vocabulary, as the test does. Some methods share a deadline constant, so changing one can
 * move several rows. Adding a method means a name, a deadline and a row, since nothing here ties
 * the three together at compile time.
 */
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

// The client's vocabulary on the plugin socket: every method it sends with the
// time its sender waits for the reply, and the events the runtime pushes.
namespace ozmira::protocol {

// These strings go on the wire as the request's method, so changing one changes the protocol. Each
// view points at a literal and stays valid for the whole program.
inline constexpr std::string_view kMethodHello = "hello";
inline constexpr std::string_view kMethodChainList = "chain.list";
inline constexpr std::string_view kMethodChainNodes = "chain.nodes";
// Begins with the whole text of "chain.nodes", so the two have to be told apart by full
// comparison, not by prefix.
inline constexpr std::string_view kMethodChainNodesPage = "chain.nodes.page";
inline constexpr std::string_view kMethodChainStop = "chain.stop";
inline constexpr std::string_view kMethodMessageSend = "message.send";
inline constexpr std::string_view kMethodSessionResume = "session.resume";
inline constexpr std::string_view kMethodDaemonShutdown = "daemon.shutdown";
inline constexpr std::string_view kMethodModelList = "model.list";
inline constexpr std::string_view kMethodProviderList = "provider.list";
inline constexpr std::string_view kMethodModelSelect = "model.select";
inline constexpr std::string_view kMethodProviderSync = "provider.sync";
inline constexpr std::string_view kMethodProviderUpdate = "provider.update";
inline constexpr std::string_view kMethodProviderAdd = "provider.add";
inline constexpr std::string_view kMethodWorkspaceContext = "workspace.context";
inline constexpr std::string_view kMethodConfigSchema = "config.schema";
inline constexpr std::string_view kMethodConfigUpdate = "config.update";
// This name also begins with the plugin action prefix although it is no action, so a prefix test
// alone does not single out actions.
inline constexpr std::string_view kMethodPluginsList = "plugins.list";
inline constexpr std::string_view kMethodSkillsList = "skills.list";
inline constexpr std::string_view kMethodSkillsActivate = "skills.activate";
inline constexpr std::string_view kMethodSkillsDeactivate = "skills.deactivate";
inline constexpr std::string_view kMethodApplicationsList = "applications.list";
inline constexpr std::string_view kMethodApplicationsOpen = "applications.open";
inline constexpr std::string_view kMethodApplicationsClose = "applications.close";
inline constexpr std::string_view kMethodApplicationsInstall = "applications.install";
inline constexpr std::string_view kMethodAuthTokenStatus = "auth.token.status";
inline constexpr std::string_view kMethodAuthTokenRegenerate = "auth.token.regenerate";

// A plugin action is this prefix followed by the action word.
inline constexpr std::string_view kMethodPluginActionPrefix = "plugins.";
// The full names repeat the prefix by hand; the methods test checks that they still begin with it.
inline constexpr std::string_view kMethodPluginsEnable = "plugins.enable";
inline constexpr std::string_view kMethodPluginsDisable = "plugins.disable";
inline constexpr std::string_view kMethodPluginsReload = "plugins.reload";

// How long each sender waits for its reply, counted from when its command
// starts. "model.list" and "provider.list" are sent one after the other
// under the one catalog deadline.
inline constexpr std::chrono::seconds kDeadlineHello = std::chrono::seconds{30};
inline constexpr std::chrono::seconds kDeadlineChainList = std::chrono::seconds{20};
inline constexpr std::chrono::seconds kDeadlineChainNodes = std::chrono::seconds{30};
inline constexpr std::chrono::seconds kDeadlineChainNodesPage = std::chrono::seconds{30};
inline constexpr std::chrono::seconds kDeadlineChainStop = std::chrono::seconds{30};
// Twice the 30 seconds that most methods get, as for installing an application.
inline constexpr std::chrono::seconds kDeadlineMessageSend = std::chrono::seconds{60};
inline constexpr std::chrono::seconds kDeadlineSessionResume = std::chrono::seconds{30};
// The shortest wait of all: a shutdown that gets no answer holds its sender for five seconds at
// most.
inline constexpr std::chrono::seconds kDeadlineDaemonShutdown = std::chrono::seconds{5};
// A budget for both requests together: if "model.list" takes 20 seconds, "provider.list" has 10
// left. The table gives 30 seconds for each of the two, which must not be added up to 60.
inline constexpr std::chrono::seconds kDeadlineCatalog = std::chrono::seconds{30};
inline constexpr std::chrono::seconds kDeadlineModelSelect = std::chrono::seconds{30};
// The longest wait here, twice that of updating or adding a provider.
inline constexpr std::chrono::seconds kDeadlineProviderSync = std::chrono::seconds{90};
inline constexpr std::chrono::seconds kDeadlineProviderUpdate = std::chrono::seconds{45};
inline constexpr std::chrono::seconds kDeadlineProviderAdd = std::chrono::seconds{45};
// Shorter than the other queries, so a missing answer is given up after ten seconds.
inline constexpr std::chrono::seconds kDeadlineWorkspaceContext = std::chrono::seconds{10};
inline constexpr std::chrono::seconds kDeadlineConfigSchema = std::chrono::seconds{30};
inline constexpr std::chrono::seconds kDeadlineConfigUpdate = std::chrono::seconds{30};
inline constexpr std::chrono::seconds kDeadlinePluginsList = std::chrono::seconds{30};
// Shared by enable, disable and reload, so changing it moves three rows of the table.
inline constexpr std::chrono::seconds kDeadlinePluginAction = std::chrono::seconds{30};
inline constexpr std::chrono::seconds kDeadlineSkillsList = std::chrono::seconds{30};
// Shared by activating and deactivating a skill; listing skills has its own constant.
inline constexpr std::chrono::seconds kDeadlineSkillAction = std::chrono::seconds{30};
inline constexpr std::chrono::seconds kDeadlineApplicationsList = std::chrono::seconds{30};
inline constexpr std::chrono::seconds kDeadlineApplicationsOpen = std::chrono::seconds{30};
inline constexpr std::chrono::seconds kDeadlineApplicationsClose = std::chrono::seconds{30};
inline constexpr std::chrono::seconds kDeadlineApplicationsInstall = std::chrono::seconds{60};
inline constexpr std::chrono::seconds kDeadlineAuthTokenStatus = std::chrono::seconds{30};
inline constexpr std::chrono::seconds kDeadlineAuthTokenRegenerate = std::chrono::seconds{30};

// The most nodes one history request asks for ("chain.nodes" and
// "chain.nodes.page").
inline constexpr int64_t kHistoryLimit = 500;

// One row of the table below. It is a plain aggregate of a view and a duration, so the whole table
// can be built at compile time and its size deduced from the rows.
struct MethodDeadline {
  // The full wire name, unique within the table; the methods test fails on a repeated one.
  std::string_view method;
  // Must be above zero. Two rows may hold the same constant, so a deadline does not identify a
  // method.
  std::chrono::seconds deadline;
};

// Every method the client sends, with its deadline.
inline constexpr std::array kMethodDeadlines = {
    MethodDeadline{kMethodHello, kDeadlineHello},
    MethodDeadline{kMethodChainList, kDeadlineChainList},
    MethodDeadline{kMethodChainNodes, kDeadlineChainNodes},
    MethodDeadline{kMethodChainNodesPage, kDeadlineChainNodesPage},
    MethodDeadline{kMethodChainStop, kDeadlineChainStop},
    MethodDeadline{kMethodMessageSend, kDeadlineMessageSend},
    MethodDeadline{kMethodSessionResume, kDeadlineSessionResume},
    MethodDeadline{kMethodDaemonShutdown, kDeadlineDaemonShutdown},
    MethodDeadline{kMethodModelList, kDeadlineCatalog},
    MethodDeadline{kMethodProviderList, kDeadlineCatalog},
    MethodDeadline{kMethodModelSelect, kDeadlineModelSelect},
    MethodDeadline{kMethodProviderSync, kDeadlineProviderSync},
    MethodDeadline{kMethodProviderUpdate, kDeadlineProviderUpdate},
    MethodDeadline{kMethodProviderAdd, kDeadlineProviderAdd},
    MethodDeadline{kMethodWorkspaceContext, kDeadlineWorkspaceContext},
    MethodDeadline{kMethodConfigSchema, kDeadlineConfigSchema},
    MethodDeadline{kMethodConfigUpdate, kDeadlineConfigUpdate},
    MethodDeadline{kMethodPluginsList, kDeadlinePluginsList},
    MethodDeadline{kMethodPluginsEnable, kDeadlinePluginAction},
    MethodDeadline{kMethodPluginsDisable, kDeadlinePluginAction},
    MethodDeadline{kMethodPluginsReload, kDeadlinePluginAction},
    MethodDeadline{kMethodSkillsList, kDeadlineSkillsList},
    MethodDeadline{kMethodSkillsActivate, kDeadlineSkillAction},
    MethodDeadline{kMethodSkillsDeactivate, kDeadlineSkillAction},
    MethodDeadline{kMethodApplicationsList, kDeadlineApplicationsList},
    MethodDeadline{kMethodApplicationsOpen, kDeadlineApplicationsOpen},
    MethodDeadline{kMethodApplicationsClose, kDeadlineApplicationsClose},
    MethodDeadline{kMethodApplicationsInstall, kDeadlineApplicationsInstall},
    MethodDeadline{kMethodAuthTokenStatus, kDeadlineAuthTokenStatus},
    MethodDeadline{kMethodAuthTokenRegenerate, kDeadlineAuthTokenRegenerate},
};

// Event names travel in a response line's event field, not as methods. They have no row in the
// deadline table, because the client sends no request for them and so waits for no reply.
inline constexpr std::string_view kEventNodeAppended = "node.appended";
inline constexpr std::string_view kEventSessionUpdated = "session.updated";
inline constexpr std::string_view kEventModelSelected = "model.selected";

}  // namespace ozmira::protocol
