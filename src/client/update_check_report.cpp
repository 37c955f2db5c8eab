#include "client/update_check_report.h"

#include <string>
#include <string_view>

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
  // Appended line by line: a list of strings joined at the end made g++ copy
  // each literal through a temporary it then misjudged (-Wstringop-overread).
  std::string report = "Ozmira Rude update check";
  auto line = [&report](std::string_view text) {
    report += '\n';
    report += text;
  };
  line("  channel:  " + valueOr(result.Channel, kEmptyValue));
  line("  registry: " + valueOr(base::redactUrl(result.Registry), kEmptyValue));
  line("  platform: " + valueOr(result.Platform, kEmptyValue));
  line("  checked:  " + base::formatRFC3339(result.CheckedAt));
  if (!result.Error.empty()) {
    if (!result.OK) {
      line("");
      line("Error: " + result.Error);
      return report;
    }
    line("  note:     " + result.Error);
  }
  if (result.UpdateAvailable) {
    line("  status:   updates available");
  } else if (result.OK) {
    line("  status:   up to date");
  } else {
    line("  status:   incomplete");
  }
  if (!result.Components.empty()) {
    line("");
    line("Components");
    for (const auto& row : result.Components) line(componentLine(row));
  }
  if (result.UpdateAvailable) {
    line("");
    line("Apply with: /update apply");
    line("Note: apply re-runs install.sh --noninteractive; restart ozmirad/TUI afterward.");
  }
  return report;
}

}  // namespace ozmira::client
