#include "client/update_check.h"

#include "base/format.h"
#include "client/update_registry.h"

namespace ozmira::client {

namespace {

constexpr const char* kComponentKeys[] = {"runtime", "tui", "plugin"};
constexpr std::string_view kAnyPlatform = "any-any";

const ComponentVersion* installedComponent(std::string_view key, const std::optional<InstalledInfo>& installed) {
  if (!installed) return nullptr;
  if (key == "runtime") return &installed->Runtime;
  if (key == "tui") return &installed->TUI;
  if (key == "plugin") return &installed->Plugin;
  return nullptr;
}

std::string trimmed(std::string_view text) { return std::string(base::trimSpace(text)); }

// The catalogue's installer location made absolute against the registry.
std::string installScriptURL(const std::string& registry, const std::string& published) {
  if (published.empty()) return registry + "/install.sh";
  if (published.starts_with('/')) return registry + published;
  return published;
}

}  // namespace

std::string buildPlatformKey() {
#if defined(__x86_64__)
  return "linux-amd64";
#elif defined(__aarch64__)
  return "linux-arm64";
#elif defined(__i386__)
  return "linux-386";
#else
  return "linux-unknown";
#endif
}

std::string normalizeVersion(std::string_view version) {
  std::string normalized = trimmed(base::toLower(version));
  if (normalized.starts_with('v')) normalized.erase(0, 1);
  return normalized;
}

ComponentUpdate compareComponent(std::string_view key, const std::optional<InstalledInfo>& installed,
                                 const std::optional<ChannelLatest>& catalog, std::string_view platform) {
  ComponentUpdate row;
  row.Key = std::string(key);
  if (const ComponentVersion* local = installedComponent(key, installed)) {
    row.Name = trimmed(local->Name);
    row.CurrentVersion = trimmed(local->Version);
  }
  row.MissingLocal = row.CurrentVersion.empty();

  const ChannelComponent* remote = nullptr;
  if (catalog) {
    if (auto found = catalog->Components.find(row.Key); found != catalog->Components.end()) remote = &found->second;
  }
  if (remote == nullptr) {
    row.MissingRemote = true;
    return row;
  }
  if (row.Name.empty()) row.Name = trimmed(remote->Name);
  row.LatestVersion = trimmed(remote->Version);
  if (row.LatestVersion.empty()) {
    row.MissingRemote = true;
    return row;
  }

  for (std::string_view assetKey : {platform, kAnyPlatform}) {
    auto asset = remote->Assets.find(std::string(assetKey));
    if (asset == remote->Assets.end()) continue;
    row.AssetKey = std::string(assetKey);
    row.AssetURL = asset->second.URL;
    row.AssetSHA256 = asset->second.SHA256;
    break;
  }
  // Only equality counts: a published version older than the installed one
  // is offered as an update too.
  row.UpdateAvailable = row.MissingLocal || normalizeVersion(row.CurrentVersion) != normalizeVersion(row.LatestVersion);
  return row;
}

UpdateCheckResult CheckForUpdatesWith(const base::Context& ctx, const std::optional<InstalledInfo>& installed,
                                      const std::optional<base::Error>& loadError, std::string_view registry,
                                      std::string_view channel, std::string_view platform) {
  UpdateCheckResult result;
  result.CheckedAt = base::Time::now();
  result.Platform = trimmed(platform);
  if (result.Platform.empty()) result.Platform = buildPlatformKey();
  result.Installed = installed;
  result.Registry = ResolveRegistryURL(installed, registry);
  result.Channel = ResolveChannel(installed, channel);
  if (loadError && !installed) result.Error = "installed.json: " + loadError->message();

  auto catalog = FetchChannelLatest(ctx, result.Registry, result.Channel);
  if (!catalog) {
    if (!result.Error.empty()) result.Error += "; ";
    result.Error += catalog.error().message();
    return result;
  }
  result.Catalog = std::move(*catalog);
  result.InstallScriptURL = installScriptURL(result.Registry, result.Catalog->InstallScriptURL);
  for (const char* key : kComponentKeys) {
    result.Components.push_back(compareComponent(key, result.Installed, result.Catalog, result.Platform));
    result.UpdateAvailable = result.UpdateAvailable || result.Components.back().UpdateAvailable;
  }
  result.OK = true;
  return result;
}

UpdateCheckResult CheckForUpdates(const base::Context& ctx) {
  auto loaded = LoadInstalledInfo();
  std::optional<InstalledInfo> installed;
  std::optional<base::Error> loadError;
  if (loaded) {
    installed = std::move(*loaded);
  } else {
    loadError = loaded.error();
  }
  return CheckForUpdatesWith(ctx, installed, loadError, "", "", buildPlatformKey());
}

}  // namespace ozmira::client
