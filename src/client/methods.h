#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "client/transport.h"
#include "protocol/records.h"

// One function per method the client sends on the plugin socket. Each sends
// its request through `transport` under the method's own deadline
// (protocol/methods.h), counted from the call and derived from `ctx`: the
// interface passes a context that never ends (or one it cancels when it
// quits), so deadlines of separate requests never cut each other. The
// outcome is the decoded result, or the error of Transport::Call.
//
// Without a transport nothing is sent: the token requests fail with
// kNotConnected, the plugin, skill and application requests with
// kTransportUnavailable, and every other request with kNotConnected.
namespace ozmira::client {

inline constexpr std::string_view kNotConnected = "not connected";
inline constexpr std::string_view kTransportUnavailable = "transport unavailable";
inline constexpr std::string_view kShutdownRejected = "Ozmira rejected the shutdown request";

// "hello" with the client's working directory.
base::Result<protocol::HelloResult> hello(Transport* transport, const base::Context& ctx, const std::string& cwd);

// "chain.list"; the working directory is sent even when empty.
base::Result<std::vector<protocol::Chain>> listChains(Transport* transport, const base::Context& ctx,
                                                      const std::string& cwd);

// "chain.nodes": the newest 500 nodes of the chain.
base::Result<std::vector<protocol::Node>> loadHistory(Transport* transport, const base::Context& ctx,
                                                      const std::string& chainID);

// "chain.nodes.page": up to 500 nodes below beforeSeq.
base::Result<protocol::NodesPageResult> loadOlderHistory(Transport* transport, const base::Context& ctx,
                                                         const std::string& chainID, int64_t beforeSeq);

base::Result<protocol::StopChainResult> stopChain(Transport* transport, const base::Context& ctx,
                                                  const protocol::StopChainParams& params);

base::Result<protocol::SendMessageResult> sendMessage(Transport* transport, const base::Context& ctx,
                                                      const protocol::SendMessageParams& params);

// "session.resume".
base::Result<protocol::SendMessageResult> resumeSession(Transport* transport, const base::Context& ctx,
                                                        const protocol::ResumeParams& params);

// "daemon.shutdown": the answer is a JSON object, which succeeds only when
// its "ok" is the JSON value true and fails with kShutdownRejected
// otherwise; an answer that is no object fails with the decoding error.
base::Result<> shutdownDaemon(Transport* transport, const base::Context& ctx);

// What the catalog load brings: the answer of "model.list" and the providers.
struct Catalog {
  protocol::ModelListResult Models;
  std::vector<protocol::Provider> Providers;
};

// "model.list", then, only when it succeeded, "provider.list", both under
// the one catalog deadline.
base::Result<Catalog> loadCatalog(Transport* transport, const base::Context& ctx);

base::Result<protocol::ModelSelection> selectModel(Transport* transport, const base::Context& ctx,
                                                   const std::string& purpose, uint64_t modelID);

// "provider.sync": the provider's models fetched again.
base::Result<std::vector<protocol::Model>> syncProvider(Transport* transport, const base::Context& ctx,
                                                        uint64_t providerID);

base::Result<protocol::Provider> updateProvider(Transport* transport, const base::Context& ctx,
                                                const protocol::ProviderUpdateParams& params);

// "provider.add": a provider with its first model, which is the answer.
base::Result<protocol::Model> addProvider(Transport* transport, const base::Context& ctx,
                                          const protocol::ProviderInput& params);

// "workspace.context" for a working directory.
base::Result<protocol::WorkspaceContext> loadWorkspaceContext(Transport* transport, const base::Context& ctx,
                                                              const std::string& cwd);

// "config.schema".
base::Result<protocol::ConfigSchemaResult> loadConfigSchema(Transport* transport, const base::Context& ctx);

base::Result<protocol::ConfigUpdateResult> updateConfig(Transport* transport, const base::Context& ctx,
                                                        const protocol::ConfigUpdateParams& params);

// "auth.token.status", always asking for the token itself.
base::Result<protocol::AuthTokenStatus> loadAuthTokenStatus(Transport* transport, const base::Context& ctx);

base::Result<protocol::AuthTokenRegenerateResult> regenerateAuthToken(Transport* transport,
                                                                      const base::Context& ctx);

// "plugins.list".
base::Result<std::vector<protocol::Plugin>> listPlugins(Transport* transport, const base::Context& ctx);

enum class PluginAction { Enable, Disable, Reload };

// "plugins.enable", "plugins.disable" or "plugins.reload" for one plugin.
base::Result<protocol::PluginActionResult> pluginAction(Transport* transport, const base::Context& ctx,
                                                        PluginAction action, const std::string& pluginID);

// "skills.list"; routingKey is the id of the chain in view (trimmed; left
// out when blank).
base::Result<std::vector<protocol::Skill>> listSkills(Transport* transport, const base::Context& ctx,
                                                      const std::string& routingKey);

enum class SkillAction { Activate, Deactivate };

// "skills.activate" or "skills.deactivate"; routingKey as for listSkills.
base::Result<protocol::SkillActionResult> skillAction(Transport* transport, const base::Context& ctx,
                                                      SkillAction action, const std::string& name,
                                                      const std::string& routingKey);

// "applications.list".
base::Result<std::vector<protocol::Application>> listApplications(Transport* transport, const base::Context& ctx);

// "applications.open"; chainID is the chain in view (left out when empty).
base::Result<protocol::ApplicationInstance> openApplication(Transport* transport, const base::Context& ctx,
                                                            const std::string& applicationID,
                                                            const std::string& chainID);

// "applications.close" for an instance id; chainID as for openApplication.
base::Result<protocol::ApplicationInstance> closeApplication(Transport* transport, const base::Context& ctx,
                                                             const std::string& instanceID,
                                                             const std::string& chainID);

// "applications.install" from a path.
base::Result<protocol::Application> installApplication(Transport* transport, const base::Context& ctx,
                                                       const std::string& path);

}  // namespace ozmira::client
