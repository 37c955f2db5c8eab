/*
 * Finds the installer's record and decodes it. An unknown or blank home directory becomes an empty
 * path, which the loader reports as its own error, so LoadInstalledInfo needs no check between the
 * two steps.
 */
#include "client/install_info.h"

#include "base/files.h"
#include "base/format.h"
#include "client/config.h"

namespace ozmira::client {

std::string DefaultInstalledPath() {
  std::string home = base::homeDir().value_or("");
  if (base::trimSpace(home).empty()) return "";
  return dataDirPath(home, "code/installed.json");
}

base::Result<InstalledInfo> LoadInstalledInfoFrom(std::string_view path) {
  std::string trimmed(base::trimSpace(path));
  if (trimmed.empty()) return base::fail("installed.json path is empty");
  auto text = base::readFile(trimmed);
  if (!text) return base::fail(text.error());
  auto info = base::json::decodeText<InstalledInfo>(*text);
  if (!info) return base::fail(info.error().wrap("parse installed.json"));
  // Path is not a JSON field, so it is filled in after decoding.
  info->Path = trimmed;
  return info;
}

base::Result<InstalledInfo> LoadInstalledInfo() { return LoadInstalledInfoFrom(DefaultInstalledPath()); }

}  // namespace ozmira::client
