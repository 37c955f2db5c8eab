/*
 * Obtains a transport by going from the quickest way to the slowest. Connect dials once; if that
 * fails, a live management API leads to the plugin requests and a dead one to launching the
 * daemon, and both ways end in waitForTransport. The first dial's error is kept, so that a failure
 * to enable or to launch also tells why the socket could not be reached.
 */
#include "client/connect.h"

#include "base/format.h"
#include "client/daemon_launch.h"

namespace ozmira::client {

namespace {

using base::Clock;

// base with its trailing slashes removed, then path.
std::string apiURL(std::string_view base, std::string_view path) {
  while (base.ends_with('/')) base.remove_suffix(1);
  return std::string(base) + std::string(path);
}

// A request whose answer only matters by its status: the body is not read.
base::HttpRequest apiRequest(std::string method, std::string url, const std::string& token) {
  base::HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.maxBodyBytes = 0;
  request.truncateBody = true;
  setOzmiraAPIAuth(request, token);
  return request;
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }

}  // namespace

void setOzmiraAPIAuth(base::HttpRequest& request, const std::string& token) {
  // Blanks or a newline around a configured token would otherwise end up in the header values.
  std::string trimmed(base::trimSpace(token));
  if (trimmed.empty()) return;
  request.headers.emplace_back("Authorization", "Bearer " + trimmed);
  request.headers.emplace_back("X-Ozmira-Token", trimmed);
}

bool ozmiraAPIAlive(const base::Context& ctx, const std::string& apiBase, const std::string& token) {
  if (base::trimSpace(apiBase).empty()) return false;
  auto response = base::httpDo(ctx.withTimeout(kHealthProbeTimeout),
                               apiRequest("GET", apiURL(apiBase, "/api/health"), token));
  return response && isSuccess(response->status);
}

base::Result<> ensureOzmiraCodePlugin(const base::Context& ctx, const std::string& apiBase,
                                      const std::string& token) {
  // Made once, before the loop: an enable that takes two of the three seconds leaves one for the
  // reload.
  base::Context budget = ctx.withTimeout(kPluginEnableTimeout);
  for (std::string_view action : {"enable", "reload"}) {
    auto url = apiURL(apiBase, "/api/plugins/ozmira-code/" + std::string(action));
    auto response = base::httpDo(budget, apiRequest("POST", std::move(url), token));
    // Without an answer the second action is not tried; only a status outside 2xx leads on to it.
    if (!response) return base::fail(response.error());
    if (isSuccess(response->status)) return {};
  }
  return base::fail(std::string(kPluginNotAvailable));
}

base::Result<std::shared_ptr<Transport>> waitForTransport(const base::Context& ctx, const std::string& socket,
                                                          std::chrono::milliseconds limit, std::string_view message) {
  const auto start = Clock::now();
  const auto timerEnd = start + limit;
  // Ticks stay at whole intervals from start. With 200 ms, a dial that ends 450 ms after start is
  // followed by one at 600 ms.
  auto nextTick = start;
  while (true) {
    auto transport = Transport::Dial(socket);
    if (transport) return transport;
    base::Error lastDial = transport.error();

    // A dial that outlasted ticks drops them, as a ticker does.
    while (nextTick <= Clock::now()) nextTick += kRedialInterval;
    // Cutting the sleep at timerEnd keeps it within the limit. With 500 ms, quick dials fall at
    // about 0, 200 and 400 ms; the last sleep ends at 500 ms, and the wait fails without another
    // dial.
    auto wakeAt = std::min(nextTick, timerEnd);
    if (auto slept = ctx.sleep(wakeAt - Clock::now()); !slept) return base::fail(slept.error());
    if (wakeAt == timerEnd) return base::fail(lastDial.wrap(message));
  }
}

base::Result<std::shared_ptr<Transport>> Connect(const base::Context& ctx, const Config& config) {
  auto dialled = Transport::Dial(config.SocketPath);
  if (dialled) return dialled;
  const base::Error dialError = dialled.error();

  if (ozmiraAPIAlive(ctx, config.APIBase, config.APIToken)) {
    if (auto enabled = ensureOzmiraCodePlugin(ctx, config.APIBase, config.APIToken); !enabled) {
      return base::fail(enabled.error().wrap("connect plugin: " + dialError.message() + "; enable Ozmira Rude plugin"));
    }
    return waitForTransport(ctx, config.SocketPath, kPluginReadyLimit, kPluginNotReady);
  }

  // Checked after the API branch, so a run that may not launch still enables the plugin of a
  // running runtime. AutoStart is not consulted here; ParseConfig sets NoStart when it is false.
  if (config.NoStart) return base::fail(dialError);

  if (auto started = startDaemon(config); !started) {
    return base::fail(started.error().wrap("connect plugin: " + dialError.message() + "; start Ozmira"));
  }
  return waitForTransport(ctx, config.SocketPath, kDaemonReadyLimit, kDaemonNotReady);
}

}  // namespace ozmira::client
