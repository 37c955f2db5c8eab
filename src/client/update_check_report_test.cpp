#include "client/update_check_report.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "client/update_test_support.h"

namespace ozmira::client {
namespace {

using updatetest::catalogueJson;
using updatetest::LoopbackRegistry;
using updatetest::ScopedEnv;

base::Time at(const char* text) { return base::parseRFC3339(text).value(); }

ComponentUpdate row(std::string key, std::string name, std::string current, std::string latest, bool update,
                    bool missingLocal = false, bool missingRemote = false) {
  ComponentUpdate r;
  r.Key = std::move(key);
  r.Name = std::move(name);
  r.CurrentVersion = std::move(current);
  r.LatestVersion = std::move(latest);
  r.UpdateAvailable = update;
  r.MissingLocal = missingLocal;
  r.MissingRemote = missingRemote;
  return r;
}

UpdateCheckResult checked() {
  UpdateCheckResult result;
  result.Channel = "stable";
  result.Registry = "https://updates.test";
  result.Platform = "linux-amd64";
  result.CheckedAt = at("2024-05-01T10:20:30.123456Z");
  return result;
}

// The lines a report of checked() begins with.
constexpr std::string_view kCheckedHeader =
    "Ozmira Rude update check\n"
    "  channel:  stable\n"
    "  registry: https://updates.test\n"
    "  platform: linux-amd64\n"
    "  checked:  2024-05-01T10:20:30Z\n";

TEST(UpdateCheckReport, FailedFetchHasSevenLinesAndNoStatus) {
  UpdateCheckResult result = checked();
  result.Error = "installed.json: missing; fetch channel latest: Get \"x\": connection refused";
  EXPECT_EQ(FormatUpdateReport(result),
            std::string(kCheckedHeader) +
            "\n"
            "Error: installed.json: missing; fetch channel latest: Get \"x\": connection refused");
}

TEST(UpdateCheckReport, MissingRecordShowsTheNoteAndApplyLines) {
  UpdateCheckResult result = checked();
  result.OK = true;
  result.UpdateAvailable = true;
  result.Error = "installed.json: open /h/.ozmira/code/installed.json: no such file or directory";
  result.Components = {row("runtime", "ozmirad", "", "1.5.0", true, true),
                       row("tui", "ozmira", "", "0.9.0", true, true),
                       row("plugin", "ozmira-code", "", "2.0.0", true, true)};
  EXPECT_EQ(FormatUpdateReport(result),
            std::string(kCheckedHeader) +
            "  note:     installed.json: open /h/.ozmira/code/installed.json: no such file or directory\n"
            "  status:   updates available\n"
            "\n"
            "Components\n"
            "  runtime  ozmirad  current=—  latest=1.5.0  [update]\n"
            "  tui      ozmira  current=—  latest=0.9.0  [update]\n"
            "  plugin   ozmira-code  current=—  latest=2.0.0  [update]\n"
            "\n"
            "Apply with: /update apply\n"
            "Note: apply re-runs install.sh --noninteractive; restart ozmirad/TUI afterward.");
}

TEST(UpdateCheckReport, UpToDateWithAMissingRemoteRow) {
  UpdateCheckResult result = checked();
  result.OK = true;
  result.Components = {row("runtime", "ozmirad", "1.5.0", "1.5.0", false),
                       row("tui", " ", "0.9.0", "", false, false, true),
                       row("plugin", "ozmira-code", "2.0.0", "2.0.0", false)};
  EXPECT_EQ(FormatUpdateReport(result),
            std::string(kCheckedHeader) +
            "  status:   up to date\n"
            "\n"
            "Components\n"
            "  runtime  ozmirad  current=1.5.0  latest=1.5.0  [ok]\n"
            "  tui      tui  current=0.9.0  latest=—  [missing remote]\n"
            "  plugin   ozmira-code  current=2.0.0  latest=2.0.0  [ok]");
}

TEST(UpdateCheckReport, EmptyFieldsAndIncomplete) {
  UpdateCheckResult result;
  EXPECT_EQ(FormatUpdateReport(result),
            "Ozmira Rude update check\n"
            "  channel:  —\n"
            "  registry: —\n"
            "  platform: —\n"
            "  checked:  0001-01-01T00:00:00Z\n"
            "  status:   incomplete");
}

TEST(UpdateCheckReport, RegistryPasswordIsNotShown) {
  UpdateCheckResult result = checked();
  result.Registry = "https://me:secret@updates.test";
  std::string report = FormatUpdateReport(result);
  EXPECT_NE(report.find("  registry: https://me:xxxxx@updates.test\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("secret"), std::string::npos);
}

// The report of a real check against a loopback registry, time aside.
TEST(ConcurrentUpdateCheckReport, ReportOfALiveCheck) {
  LoopbackRegistry registry;
  registry.answer("/v1/channels/stable/latest", {200, catalogueJson("stable", "1.5.0")});
  ScopedEnv channel("OZMIRA_CHANNEL", std::nullopt);
  InstalledInfo info;
  info.Registry = registry.base();
  info.Runtime = {"ozmirad", "1.4.0"};
  info.TUI = {"ozmira", "v0.9.0"};
  info.Plugin = {"ozmira-code", "2.0.0"};
  UpdateCheckResult result =
      CheckForUpdatesWith(base::Context::background(), info, std::nullopt, "", "", "linux-amd64");
  result.CheckedAt = at("2024-05-01T10:20:30Z");
  EXPECT_EQ(FormatUpdateReport(result),
            "Ozmira Rude update check\n"
            "  channel:  stable\n"
            "  registry: " + registry.base() + "\n"
            "  platform: linux-amd64\n"
            "  checked:  2024-05-01T10:20:30Z\n"
            "  status:   updates available\n"
            "\n"
            "Components\n"
            "  runtime  ozmirad  current=1.4.0  latest=1.5.0  [update]\n"
            "  tui      ozmira  current=v0.9.0  latest=0.9.0  [ok]\n"
            "  plugin   ozmira-code  current=2.0.0  latest=2.0.0  [ok]\n"
            "\n"
            "Apply with: /update apply\n"
            "Note: apply re-runs install.sh --noninteractive; restart ozmirad/TUI afterward.");
}

}  // namespace
}  // namespace ozmira::client
