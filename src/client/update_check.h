#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/time.h"
#include "client/channel_latest.h"
#include "client/install_info.h"

// The update check: the installed component versions against the latest
// ones the registry publishes for the channel.
namespace ozmira::client {

// One component's row of the check.
struct ComponentUpdate {
  std::string Key;             // "runtime", "tui" or "plugin"
  std::string Name;            // installed name, else the catalogue's
  std::string CurrentVersion;  // installed, trimmed
  std::string LatestVersion;   // published, trimmed
  bool UpdateAvailable = false;
  std::string AssetKey;  // the platform key the asset was found under, or "any-any"
  std::string AssetURL;
  std::string AssetSHA256;
  bool MissingLocal = false;   // no installed version
  bool MissingRemote = false;  // no published version
};

struct UpdateCheckResult {
  bool OK = false;  // the catalogue was fetched and compared
  std::string Channel;
  std::string Registry;  // without trailing "/"
  std::string Platform;
  base::Time CheckedAt;  // UTC, when the check started
  bool UpdateAvailable = false;
  std::vector<ComponentUpdate> Components;  // runtime, tui, plugin; empty when the fetch failed
  std::string InstallScriptURL;             // empty when the fetch failed
  std::optional<InstalledInfo> Installed;
  std::optional<ChannelLatest> Catalog;
  // What went wrong; may be set while OK holds (a missing install record).
  std::string Error;
};

// The platform key of this build: "linux-amd64" on x86-64.
std::string buildPlatformKey();

// Lower-cased and trimmed, one leading "v" removed.
std::string normalizeVersion(std::string_view version);

// The row of one component key; "runtime", "tui" and "plugin" have one in
// the install record.
ComponentUpdate compareComponent(std::string_view key, const std::optional<InstalledInfo>& installed,
                                 const std::optional<ChannelLatest>& catalog, std::string_view platform);

// Checks against the given record (or its load error) with optional registry
// and channel overrides and a platform key (blank: this build's). Never
// fails: every failure is carried in Error.
UpdateCheckResult CheckForUpdatesWith(const base::Context& ctx, const std::optional<InstalledInfo>& installed,
                                      const std::optional<base::Error>& loadError, std::string_view registry,
                                      std::string_view channel, std::string_view platform);

// CheckForUpdatesWith the install record of the data directory, no
// overrides and this build's platform.
UpdateCheckResult CheckForUpdates(const base::Context& ctx);

}  // namespace ozmira::client
