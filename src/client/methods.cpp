/*
 * Turns typed calls into requests on a Transport. The public functions pair a method name with its
 * deadline, parameters and result type and leave the work to the request template; only
 * loadCatalog calls the transport itself, because it needs two answers under one deadline. No
 * state is kept between calls. Failures of the transport are passed on as errors, and a null
 * transport is reported as an error as well, with a text that depends on the group the function
 * belongs to.
 */
#include "client/methods.h"

#include "base/format.h"
#include "protocol/methods.h"

namespace ozmira::client {

namespace {

using base::json::Object;

// One request under its own deadline: the result decoded into a fresh T.
template <typename T, typename Params>
base::Result<T> request(Transport* transport, const base::Context& ctx, std::string_view missing,
                        std::string_view method, std::chrono::seconds deadline, const Params& params) {
  // Checked before anything is sent. The caller supplies the text: kTransportUnavailable for
  // plugins, skills and applications, kNotConnected for the other functions that come through
  // here.
  if (transport == nullptr) return base::fail(std::string(missing));
  // The time limit starts here and is derived from ctx, so it covers this one call and leaves the
  // caller's context as it was.
  auto limited = ctx.withTimeout(deadline);
  // The braces give plain numbers and flags a zero value before the transport fills the result in.
  // On failure the object is dropped, so a partly filled one never reaches the caller.
  T result{};
  if (auto r = transport->Call(limited, method, params, result); !r) return base::fail(r.error());
  return result;
}

// Returns a string of its own, so the parameters built from it do not refer to the caller's text.
std::string trimmed(const std::string& text) { return std::string(base::trimSpace(text)); }

// Reload leaves the switch and shares the final return, which also gives a result for a value
// outside the enumerators. Such a value would therefore be sent as a reload.
std::string_view pluginMethod(PluginAction action) {
  switch (action) {
    case PluginAction::Enable:
      return protocol::kMethodPluginsEnable;
    case PluginAction::Disable:
      return protocol::kMethodPluginsDisable;
    case PluginAction::Reload:
      break;
  }
  return protocol::kMethodPluginsReload;
}

}  // namespace

// Sends cwd as given, without trimming it or making it absolute; the same holds for the other
// functions that take a cwd.
base::Result<protocol::HelloResult> hello(Transport* transport, const base::Context& ctx, const std::string& cwd) {
  return request<protocol::HelloResult>(transport, ctx, kNotConnected, protocol::kMethodHello,
                                        protocol::kDeadlineHello, protocol::HelloParams{cwd});
}

// Uses HelloParams again to carry cwd, so a change to that type for hello also changes what is
// sent here.
base::Result<std::vector<protocol::Chain>> listChains(Transport* transport, const base::Context& ctx,
                                                      const std::string& cwd) {
  return request<std::vector<protocol::Chain>>(transport, ctx, kNotConnected, protocol::kMethodChainList,
                                               protocol::kDeadlineChainList, protocol::HelloParams{cwd});
}

base::Result<std::vector<protocol::Node>> loadHistory(Transport* transport, const base::Context& ctx,
                                                      const std::string& chainID) {
  // The limit is the second value here but the third in NodesPageParams below. The values are
  // matched by position, so check the order when editing either one.
  protocol::NodesParams params{chainID, protocol::kHistoryLimit, 0};
  return request<std::vector<protocol::Node>>(transport, ctx, kNotConnected, protocol::kMethodChainNodes,
                                              protocol::kDeadlineChainNodes, params);
}

// Asks for a page relative to beforeSeq, using the same limit as loadHistory. The answer is a
// NodesPageResult and not the bare list of nodes that loadHistory returns, so the two results
// cannot be swapped for each other.
base::Result<protocol::NodesPageResult> loadOlderHistory(Transport* transport, const base::Context& ctx,
                                                         const std::string& chainID, int64_t beforeSeq) {
  protocol::NodesPageParams params{chainID, beforeSeq, protocol::kHistoryLimit};
  return request<protocol::NodesPageResult>(transport, ctx, kNotConnected, protocol::kMethodChainNodesPage,
                                            protocol::kDeadlineChainNodesPage, params);
}

// The caller fills in the parameters completely; nothing is checked or added here before they are
// sent.
base::Result<protocol::StopChainResult> stopChain(Transport* transport, const base::Context& ctx,
                                                  const protocol::StopChainParams& params) {
  return request<protocol::StopChainResult>(transport, ctx, kNotConnected, protocol::kMethodChainStop,
                                            protocol::kDeadlineChainStop, params);
}

base::Result<protocol::SendMessageResult> sendMessage(Transport* transport, const base::Context& ctx,
                                                      const protocol::SendMessageParams& params) {
  return request<protocol::SendMessageResult>(transport, ctx, kNotConnected, protocol::kMethodMessageSend,
                                              protocol::kDeadlineMessageSend, params);
}

// Gives the same result type as sendMessage, so a caller can handle a resumed session and a sent
// message with the same code. The method and the deadline are separate.
base::Result<protocol::SendMessageResult> resumeSession(Transport* transport, const base::Context& ctx,
                                                        const protocol::ResumeParams& params) {
  return request<protocol::SendMessageResult>(transport, ctx, kNotConnected, protocol::kMethodSessionResume,
                                              protocol::kDeadlineSessionResume, params);
}

// Success takes two things: the call has to go through, and the answer has to say "ok": true. The
// answer is decoded into a generic Object because only that one key is looked at.
base::Result<> shutdownDaemon(Transport* transport, const base::Context& ctx) {
  auto answer = request<Object>(transport, ctx, kNotConnected, protocol::kMethodDaemonShutdown,
                                protocol::kDeadlineDaemonShutdown, Object{});
  // A failed call keeps its own error, which tells it apart from a daemon that answered but did
  // not agree.
  if (!answer) return base::fail(answer.error());
  auto ok = answer->find("ok");
  // The order of the tests matters: the entry may be read only once it is known to exist, and read
  // as a boolean only once it is known to be one. So {}, {"ok": 1} and {"ok": false} all end in
  // kShutdownRejected.
  if (ok == answer->end() || !ok->second.is_boolean() || !ok->second.get<bool>()) {
    return base::fail(std::string(kShutdownRejected));
  }
  return {};
}

base::Result<Catalog> loadCatalog(Transport* transport, const base::Context& ctx) {
  // This function does not go through request, so it needs its own check before the pointer is
  // used.
  if (transport == nullptr) return base::fail(std::string(kNotConnected));
  // Both requests share one deadline.
  auto limited = ctx.withTimeout(protocol::kDeadlineCatalog);
  Catalog catalog;
  if (auto r = transport->Call(limited, protocol::kMethodModelList, Object{}, catalog.Models); !r) {
    return base::fail(r.error());
  }
  // Runs only after the model list has arrived, with the time that request left over. A failure
  // here also discards the models already loaded, so the caller gets a full catalog or an error,
  // never half of one.
  if (auto r = transport->Call(limited, protocol::kMethodProviderList, Object{}, catalog.Providers); !r) {
    return base::fail(r.error());
  }
  return catalog;
}

// The purpose is sent along with the model, and the answer is the resulting ModelSelection rather
// than a plain confirmation.
base::Result<protocol::ModelSelection> selectModel(Transport* transport, const base::Context& ctx,
                                                   const std::string& purpose, uint64_t modelID) {
  return request<protocol::ModelSelection>(transport, ctx, kNotConnected, protocol::kMethodModelSelect,
                                           protocol::kDeadlineModelSelect,
                                           protocol::SelectModelParams{purpose, modelID});
}

// Returns a list of models, not the provider that was synced.
base::Result<std::vector<protocol::Model>> syncProvider(Transport* transport, const base::Context& ctx,
                                                        uint64_t providerID) {
  return request<std::vector<protocol::Model>>(transport, ctx, kNotConnected, protocol::kMethodProviderSync,
                                               protocol::kDeadlineProviderSync,
                                               protocol::ProviderSyncParams{providerID});
}

// The answer is decoded as a Provider, so the caller can take the provider's state from it instead
// of from the parameters it sent.
base::Result<protocol::Provider> updateProvider(Transport* transport, const base::Context& ctx,
                                                const protocol::ProviderUpdateParams& params) {
  return request<protocol::Provider>(transport, ctx, kNotConnected, protocol::kMethodProviderUpdate,
                                     protocol::kDeadlineProviderUpdate, params);
}

// The answer is a Model, although the input describes a provider. Code that needs the Provider
// itself has to get it another way, for example from loadCatalog.
base::Result<protocol::Model> addProvider(Transport* transport, const base::Context& ctx,
                                          const protocol::ProviderInput& params) {
  return request<protocol::Model>(transport, ctx, kNotConnected, protocol::kMethodProviderAdd,
                                  protocol::kDeadlineProviderAdd, params);
}

base::Result<protocol::WorkspaceContext> loadWorkspaceContext(Transport* transport, const base::Context& ctx,
                                                              const std::string& cwd) {
  return request<protocol::WorkspaceContext>(transport, ctx, kNotConnected, protocol::kMethodWorkspaceContext,
                                             protocol::kDeadlineWorkspaceContext,
                                             protocol::WorkspaceContextParams{cwd});
}

// A method without parameters is sent an empty Object, as the other calls of this kind do.
base::Result<protocol::ConfigSchemaResult> loadConfigSchema(Transport* transport, const base::Context& ctx) {
  return request<protocol::ConfigSchemaResult>(transport, ctx, kNotConnected, protocol::kMethodConfigSchema,
                                               protocol::kDeadlineConfigSchema, Object{});
}

base::Result<protocol::ConfigUpdateResult> updateConfig(Transport* transport, const base::Context& ctx,
                                                        const protocol::ConfigUpdateParams& params) {
  return request<protocol::ConfigUpdateResult>(transport, ctx, kNotConnected, protocol::kMethodConfigUpdate,
                                               protocol::kDeadlineConfigUpdate, params);
}

// The true is fixed here, so callers have no say in it; a caller that needs another value would
// need a new argument.
base::Result<protocol::AuthTokenStatus> loadAuthTokenStatus(Transport* transport, const base::Context& ctx) {
  return request<protocol::AuthTokenStatus>(transport, ctx, kNotConnected, protocol::kMethodAuthTokenStatus,
                                            protocol::kDeadlineAuthTokenStatus, protocol::AuthTokenStatusParams{true});
}

base::Result<protocol::AuthTokenRegenerateResult> regenerateAuthToken(Transport* transport,
                                                                      const base::Context& ctx) {
  return request<protocol::AuthTokenRegenerateResult>(transport, ctx, kNotConnected,
                                                      protocol::kMethodAuthTokenRegenerate,
                                                      protocol::kDeadlineAuthTokenRegenerate, Object{});
}

// From here on a null transport is reported with kTransportUnavailable instead of kNotConnected.
// Keep to that when adding a call to this group.
base::Result<std::vector<protocol::Plugin>> listPlugins(Transport* transport, const base::Context& ctx) {
  return request<std::vector<protocol::Plugin>>(transport, ctx, kTransportUnavailable, protocol::kMethodPluginsList,
                                                protocol::kDeadlinePluginsList, Object{});
}

// The action only picks the method name; the parameters, the deadline and the result type are the
// same for all three.
base::Result<protocol::PluginActionResult> pluginAction(Transport* transport, const base::Context& ctx,
                                                        PluginAction action, const std::string& pluginID) {
  return request<protocol::PluginActionResult>(transport, ctx, kTransportUnavailable, pluginMethod(action),
                                               protocol::kDeadlinePluginAction,
                                               protocol::PluginActionParams{pluginID});
}

// The routing key is trimmed, so " a " is sent as "a". A blank key is not refused but goes out as
// an empty string.
base::Result<std::vector<protocol::Skill>> listSkills(Transport* transport, const base::Context& ctx,
                                                      const std::string& routingKey) {
  return request<std::vector<protocol::Skill>>(transport, ctx, kTransportUnavailable, protocol::kMethodSkillsList,
                                               protocol::kDeadlineSkillsList,
                                               protocol::SkillListParams{trimmed(routingKey)});
}

base::Result<protocol::SkillActionResult> skillAction(Transport* transport, const base::Context& ctx,
                                                      SkillAction action, const std::string& name,
                                                      const std::string& routingKey) {
  // Only Activate is tested for, so a further enumerator would be sent as a deactivation until it
  // gets a branch here. The name goes out as given, while the routing key is trimmed as in
  // listSkills.
  auto method =
      action == SkillAction::Activate ? protocol::kMethodSkillsActivate : protocol::kMethodSkillsDeactivate;
  return request<protocol::SkillActionResult>(transport, ctx, kTransportUnavailable, method,
                                              protocol::kDeadlineSkillAction,
                                              protocol::SkillActionParams{name, trimmed(routingKey)});
}

base::Result<std::vector<protocol::Application>> listApplications(Transport* transport, const base::Context& ctx) {
  return request<std::vector<protocol::Application>>(transport, ctx, kTransportUnavailable,
                                                     protocol::kMethodApplicationsList,
                                                     protocol::kDeadlineApplicationsList, Object{});
}

// Both IDs are plain strings matched by position, so swapping them still compiles. The third
// parameter is left at its empty value.
base::Result<protocol::ApplicationInstance> openApplication(Transport* transport, const base::Context& ctx,
                                                            const std::string& applicationID,
                                                            const std::string& chainID) {
  return request<protocol::ApplicationInstance>(transport, ctx, kTransportUnavailable,
                                                protocol::kMethodApplicationsOpen,
                                                protocol::kDeadlineApplicationsOpen,
                                                protocol::ApplicationOpenParams{applicationID, chainID, {}});
}

// Takes the ID of an instance where openApplication takes that of an application. Both answer with
// an ApplicationInstance.
base::Result<protocol::ApplicationInstance> closeApplication(Transport* transport, const base::Context& ctx,
                                                             const std::string& instanceID,
                                                             const std::string& chainID) {
  return request<protocol::ApplicationInstance>(transport, ctx, kTransportUnavailable,
                                                protocol::kMethodApplicationsClose,
                                                protocol::kDeadlineApplicationsClose,
                                                protocol::ApplicationCloseParams{instanceID, chainID});
}

// The path is sent exactly as given; it is neither trimmed nor checked for existence here. The
// answer describes an Application, not a running instance, so opening it is a separate call.
base::Result<protocol::Application> installApplication(Transport* transport, const base::Context& ctx,
                                                       const std::string& path) {
  return request<protocol::Application>(transport, ctx, kTransportUnavailable, protocol::kMethodApplicationsInstall,
                                        protocol::kDeadlineApplicationsInstall,
                                        protocol::ApplicationInstallParams{path});
}

}  // namespace ozmira::client
