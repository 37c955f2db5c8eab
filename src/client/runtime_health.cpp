/*
 * Sends one GET to the health path under a cleaned base and folds each outcome into the returned
 * struct. A blank base returns before the clock starts, so it costs no request and leaves status
 * and latency at zero.
 */
#include "client/runtime_health.h"

#include <fmt/format.h>

#include <chrono>

#include "base/format.h"
#include "base/http.h"
#include "client/connect.h"

namespace ozmira::client {

namespace {

constexpr auto kProbeDeadline = std::chrono::seconds(3);

}  // namespace

RuntimeHealth ProbeRuntimeHealth(const base::Context& ctx, std::string_view apiBase, std::string_view apiToken) {
  RuntimeHealth health;
  // Spaces go before slashes, so " / " shrinks to "/" and then to nothing.
  std::string_view trimmedBase = base::trimSpace(apiBase);
  while (trimmedBase.ends_with('/')) trimmedBase.remove_suffix(1);
  if (trimmedBase.empty()) {
    health.Message = "api_base is empty";
    return health;
  }
  health.APIBase = std::string(trimmedBase);

  // Read before the deadline is set, so a probe that times out measures at least the full 3 s.
  auto start = base::Clock::now();
  base::Context probe = ctx.withTimeout(kProbeDeadline);
  base::HttpRequest request;
  request.url = health.APIBase + "/api/health";
  setOzmiraAPIAuth(request, std::string(apiToken));
  // Only the status matters: the transfer ends with the headers.
  request.maxBodyBytes = 0;
  request.truncateBody = true;
  auto answer = base::httpDo(probe, request);
  health.Latency = base::Clock::now() - start;
  if (!answer) {
    health.Message = answer.error().message();
    return health;
  }
  health.StatusCode = answer->status;
  health.OK = answer->status >= 200 && answer->status <= 299;
  health.Message = health.OK ? "healthy" : fmt::format("HTTP {}", answer->status);
  return health;
}

}  // namespace ozmira::client
