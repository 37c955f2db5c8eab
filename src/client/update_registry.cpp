#include "client/update_registry.h"

#include <cstdlib>

#include <fmt/format.h>

#include "base/format.h"
#include "base/http_url.h"

namespace ozmira::client {

namespace {

std::string_view envOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

std::string_view withoutTrailingSlashes(std::string_view text) {
  while (text.ends_with('/')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string ResolveRegistryURL(const std::optional<InstalledInfo>& installed, std::string_view override) {
  std::string_view candidates[] = {override, installed ? std::string_view(installed->Registry) : std::string_view(),
                                   envOrEmpty("OZMIRA_REGISTRY_URL")};
  for (std::string_view candidate : candidates) {
    std::string_view registry = withoutTrailingSlashes(base::trimSpace(candidate));
    if (!registry.empty()) return std::string(registry);
  }
  return std::string(kDefaultRegistryURL);
}

std::string ResolveChannel(const std::optional<InstalledInfo>& installed, std::string_view override) {
  std::string_view candidates[] = {override, installed ? std::string_view(installed->Channel) : std::string_view(),
                                   envOrEmpty("OZMIRA_CHANNEL")};
  for (std::string_view candidate : candidates) {
    std::string_view channel = base::trimSpace(candidate);
    if (!channel.empty()) return std::string(channel);
  }
  return "stable";
}

base::Result<> checkInstallerRegistry(std::string_view registry) {
  std::string shown = base::redactUrl(registry);
  auto url = base::parseUrl(registry);
  if (!url) return base::fail(fmt::format("invalid registry URL {}: {}", base::quote(shown), url.error().message()));
  if (url->scheme == "https") return {};
  if (url->scheme == "http" && base::isLoopbackHost(url->host)) return {};
  return base::fail(fmt::format(
      "refusing to download and run install.sh from {}: the registry must use https or a loopback address", shown));
}

}  // namespace ozmira::client
