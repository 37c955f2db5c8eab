#include "client/version_report.h"

#include <vector>

#include <fmt/format.h>

#include "base/format.h"
#include "base/http_url.h"

namespace ozmira::client {

std::string valueOr(std::string_view text, std::string_view fallback) {
  std::string_view trimmed = base::trimSpace(text);
  return std::string(trimmed.empty() ? fallback : trimmed);
}

std::string formatComponent(std::string_view name, std::string_view version) {
  if (name.empty() && version.empty()) return std::string(kEmptyValue);
  return valueOr(name, kEmptyValue) + " " + valueOr(version, kEmptyValue);
}

std::string FormatVersionReport(std::string_view version, std::string_view commit, std::string_view buildTime,
                                std::string_view platform, const std::optional<InstalledInfo>& installed,
                                const std::optional<base::Error>& loadError) {
  std::vector<std::string> lines = {
      "Ozmira Rude build",
      "  version:  " + valueOr(version, "dev"),
      "  commit:   " + valueOr(commit, "unknown"),
      "  built:    " + valueOr(buildTime, "unknown"),
      "  platform: " + valueOr(platform, "unknown"),
      "",
      "Install metadata",
  };
  if (loadError) {
    lines.push_back(loadError->is(base::ErrorKind::NotExist)
                        ? "  (no ~/.ozmira/code/installed.json — not installed via install.sh)"
                        : "  error: " + loadError->message());
  } else if (installed) {
    const InstalledInfo& info = *installed;
    lines.push_back("  channel:  " + valueOr(info.Channel, kEmptyValue));
    lines.push_back("  platform: " + valueOr(info.Platform, kEmptyValue));
    // A registry URL may carry a password; the screen never shows it.
    lines.push_back("  registry: " + valueOr(base::redactUrl(info.Registry), kEmptyValue));
    lines.push_back("  runtime:  " + formatComponent(info.Runtime.Name, info.Runtime.Version));
    lines.push_back("  tui:      " + formatComponent(info.TUI.Name, info.TUI.Version));
    lines.push_back("  plugin:   " + formatComponent(info.Plugin.Name, info.Plugin.Version));
    lines.push_back("  installed:" + valueOr(info.InstalledAt, kEmptyValue));
    if (!info.Path.empty()) lines.push_back("  path:     " + info.Path);
  } else {
    lines.push_back("  (unavailable)");
  }
  return fmt::format("{}", fmt::join(lines, "\n"));
}

}  // namespace ozmira::client
