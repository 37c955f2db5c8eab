#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "base/context.h"
#include "base/error.h"
#include "base/http.h"
#include "client/config.h"
#include "client/transport.h"

// Reaching the runtime's plugin socket: dialling it, having a running
// runtime enable its plugin over the management API, or launching the
// daemon, then waiting for the socket.
namespace ozmira::client {

inline constexpr std::chrono::milliseconds kHealthProbeTimeout{800};
inline constexpr std::chrono::seconds kPluginEnableTimeout{3};
inline constexpr std::chrono::seconds kPluginReadyLimit{15};
inline constexpr std::chrono::seconds kDaemonReadyLimit{30};
inline constexpr std::chrono::milliseconds kRedialInterval{200};

inline constexpr std::string_view kPluginNotReady =
    "Ozmira is already running, but its Ozmira Rude plugin socket did not become ready";
inline constexpr std::string_view kDaemonNotReady = "timed out waiting for Ozmira Rude plugin";
inline constexpr std::string_view kPluginNotAvailable =
    "Ozmira Rude plugin is not installed, enabled, or reloadable in the running Ozmira instance";

// A transport to the configuration's plugin socket: dialled at once; else,
// when the management API answers, after enabling the plugin there; else,
// unless NoStart is set, after launching the daemon. Everything runs within
// ctx; the error texts say which way failed.
base::Result<std::shared_ptr<Transport>> Connect(const base::Context& ctx, const Config& config);

// Dials the socket at once and then every kRedialInterval until it answers.
// After limit: "<message>: <last dial error>"; when ctx ends first, ctx's
// own error.
base::Result<std::shared_ptr<Transport>> waitForTransport(const base::Context& ctx, const std::string& socket,
                                                          std::chrono::milliseconds limit, std::string_view message);

// Whether the management API at apiBase answers "/api/health" with a 2xx
// status within kHealthProbeTimeout. A blank base is never alive.
bool ozmiraAPIAlive(const base::Context& ctx, const std::string& apiBase, const std::string& token);

// Asks the running runtime to "enable", and when that answers with another
// status than 2xx to "reload", its Ozmira Rude plugin, both within one
// kPluginEnableTimeout. A request that gets no answer ends it with its error.
base::Result<> ensureOzmiraCodePlugin(const base::Context& ctx, const std::string& apiBase,
                                      const std::string& token);

// The management API's token headers, for a token that is not blank:
// "Authorization: Bearer <token>" and "X-Ozmira-Token: <token>".
void setOzmiraAPIAuth(base::HttpRequest& request, const std::string& token);

}  // namespace ozmira::client
