#include "client/channel_latest.h"

#include <chrono>

#include <fmt/format.h>

#include "base/format.h"
#include "base/http.h"
#include "base/http_url.h"

namespace ozmira::client {

namespace {

constexpr auto kFetchLimit = std::chrono::seconds(20);
constexpr size_t kMaxCatalogueBytes = 4 << 20;

}  // namespace

base::Result<ChannelLatest> FetchChannelLatest(const base::Context& ctx, std::string_view registry,
                                               std::string_view channel) {
  std::string_view base = base::trimSpace(registry);
  while (base.ends_with('/')) base.remove_suffix(1);
  if (base.empty()) return base::fail("registry URL is empty");
  std::string name(base::trimSpace(channel));
  if (name.empty()) name = "stable";

  base::HttpRequest request;
  request.url = fmt::format("{}/v1/channels/{}/latest", base, name);
  request.headers = {{"Accept", "application/json"}};
  request.timeout = kFetchLimit;
  // A longer answer is cut at the limit without notice.
  request.maxBodyBytes = kMaxCatalogueBytes;
  request.truncateBody = true;
  // Only a request that went out and got no answer is a failed fetch.
  if (auto built = base::checkRequest(request); !built) return base::fail(built.error());
  auto response = base::httpDo(ctx, request);
  if (!response) return base::fail(response.error().wrap("fetch channel latest"));

  if (response->status != 200) {
    return base::fail(fmt::format("channel latest {}: HTTP {}: {}", base::redactUrl(request.url), response->status,
                                  base::trimSpace(response->body)));
  }
  auto catalogue = base::json::decodeText<ChannelLatest>(response->body);
  if (!catalogue) return base::fail(catalogue.error().wrap("decode channel latest"));
  if (catalogue->Channel.empty()) catalogue->Channel = name;
  return catalogue;
}

}  // namespace ozmira::client
