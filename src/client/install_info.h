#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "base/error.h"
#include "base/record.h"

// The install record the installer script leaves in the data directory:
// where the installation came from and which component versions it put in
// place. The client only reads it.
namespace ozmira::client {

struct ComponentVersion {
  std::string Name;
  std::string Version;
};

inline constexpr auto jsonFields(std::type_identity<ComponentVersion>) {
  using base::json::field;
  return std::tuple{field("name", &ComponentVersion::Name), field("version", &ComponentVersion::Version)};
}

struct InstalledInfo {
  std::string Channel;   // the release channel the installation follows
  std::string Platform;  // platform key of the installed files
  std::string Registry;  // base URL of the registry the installer used
  ComponentVersion Runtime;
  ComponentVersion TUI;
  ComponentVersion Plugin;
  std::string InstalledAt;  // as the installer wrote it
  std::string Path;         // where the record was read from; not part of the file
};

inline constexpr auto jsonFields(std::type_identity<InstalledInfo>) {
  using base::json::field;
  return std::tuple{field("channel", &InstalledInfo::Channel),
                    field("platform", &InstalledInfo::Platform),
                    field("registry", &InstalledInfo::Registry),
                    field("runtime", &InstalledInfo::Runtime),
                    field("tui", &InstalledInfo::TUI),
                    field("plugin", &InstalledInfo::Plugin),
                    field("installed_at", &InstalledInfo::InstalledAt)};
}

// "<home>/.ozmira/code/installed.json", or empty when the home directory
// is unknown.
std::string DefaultInstalledPath();

// Reads and decodes the record at the trimmed path. A read failure (kind
// NotExist for a missing file) is returned as it is; a record that does not
// decode fails with "parse installed.json: ...".
base::Result<InstalledInfo> LoadInstalledInfoFrom(std::string_view path);

// LoadInstalledInfoFrom(DefaultInstalledPath()).
base::Result<InstalledInfo> LoadInstalledInfo();

}  // namespace ozmira::client
