#include "client/update_check_report.h"

#include <vector>

#include <fmt/format.h>

#include "base/http_url.h"
#include "client/version_report.h"

namespace ozmira::client {

namespace {

std::string rowState(const ComponentUpdate& row) {
  if (row.MissingRemote) return "missing remote";
  if (row.UpdateAvailable) return "update";
  return "ok";
}

std::string componentLine(const ComponentUpdate& row) {
  return fmt::format("  {:<8} {}  current={}  latest={}  [{}]", row.Key, valueOr(row.Name, row.Key),
                     valueOr(row.CurrentVersion, kEmptyValue), valueOr(row.LatestVersion, kEmptyValue),
                     rowState(row));
}

}  // namespace

std::string FormatUpdateReport(const UpdateCheckResult& result) {
  std::vector<std::string> lines = {
      "Ozmira Rude update check",
      "  channel:  " + valueOr(result.Channel, kEmptyValue),
      "  registry: " + valueOr(base::redactUrl(result.Registry), kEmptyValue),
      "  platform: " + valueOr(result.Platform, kEmptyValue),
      "  checked:  " + base::formatRFC3339(result.CheckedAt),
  };
  auto joined = [&lines] { return fmt::format("{}", fmt::join(lines, "\n")); };
  if (!result.Error.empty()) {
    if (!result.OK) {
      lines.push_back("");
      lines.push_back("Error: " + result.Error);
      return joined();
    }
    lines.push_back("  note:     " + result.Error);
  }
  if (result.UpdateAvailable) {
    lines.push_back("  status:   updates available");
  } else if (result.OK) {
    lines.push_back("  status:   up to date");
  } else {
    lines.push_back("  status:   incomplete");
  }
  if (!result.Components.empty()) {
    lines.push_back("");
    lines.push_back("Components");
    for (const auto& row : result.Components) lines.push_back(componentLine(row));
  }
  if (result.UpdateAvailable) {
    lines.push_back("");
    lines.push_back("Apply with: /update apply");
    lines.push_back("Note: apply re-runs install.sh --noninteractive; restart ozmirad/TUI afterward.");
  }
  return joined();
}

}  // namespace ozmira::client
