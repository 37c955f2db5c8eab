#include "client/version_report.h"

#include <gtest/gtest.h>

#include <string>

#include "client/update_test_support.h"

namespace ozmira::client {
namespace {

using updatetest::TempDir;

// The report for what loading the record at path gave.
std::string reportFor(const std::string& path) {
  auto loaded = LoadInstalledInfoFrom(path);
  std::optional<InstalledInfo> installed;
  std::optional<base::Error> error;
  if (loaded) {
    installed = *loaded;
  } else {
    error = loaded.error();
  }
  return FormatVersionReport("1.2.3", "abc123def456", "2024-05-01T10:00:00Z", "linux/amd64", installed, error);
}

constexpr std::string_view kBuildLines =
    "Ozmira Rude build\n"
    "  version:  1.2.3\n"
    "  commit:   abc123def456\n"
    "  built:    2024-05-01T10:00:00Z\n"
    "  platform: linux/amd64\n"
    "\n"
    "Install metadata\n";

TEST(VersionReport, NoRecordFileIsTheNotInstalledNote) {
  TempDir dir;
  EXPECT_EQ(reportFor(dir / "installed.json"),
            std::string(kBuildLines) + "  (no ~/.ozmira/code/installed.json — not installed via install.sh)");
}

TEST(VersionReport, InvalidRecordShowsTheParseError) {
  TempDir dir;
  std::string report = reportFor(dir.write("installed.json", "{oops"));
  std::string last = report.substr(report.rfind('\n') + 1);
  EXPECT_TRUE(last.starts_with("  error: parse installed.json: invalid JSON: ")) << last;
  EXPECT_TRUE(report.starts_with(kBuildLines));
}

TEST(VersionReport, BlankPathError) {
  EXPECT_EQ(reportFor(""), std::string(kBuildLines) + "  error: installed.json path is empty");
}

TEST(VersionReport, FullRecord) {
  TempDir dir;
  std::string path = dir.write("installed.json", R"({
    "channel": " beta ", "platform": "linux-amd64", "registry": "https://reg.test",
    "runtime": {"name": "ozmirad", "version": "1.4.0"},
    "tui": {"name": "ozmira", "version": "0.9.0"},
    "plugin": {"name": "ozmira-code", "version": "2.0.0"},
    "installed_at": "2024-05-01T09:00:00Z"
  })");
  EXPECT_EQ(reportFor(path), std::string(kBuildLines) +
                                 "  channel:  beta\n"
                                 "  platform: linux-amd64\n"
                                 "  registry: https://reg.test\n"
                                 "  runtime:  ozmirad 1.4.0\n"
                                 "  tui:      ozmira 0.9.0\n"
                                 "  plugin:   ozmira-code 2.0.0\n"
                                 "  installed:2024-05-01T09:00:00Z\n"
                                 "  path:     " +
                                 path);
}

TEST(VersionReport, EmptyRecordWithPath) {
  TempDir dir;
  std::string path = dir.write("installed.json", "{}");
  EXPECT_EQ(reportFor(path), std::string(kBuildLines) +
                                 "  channel:  —\n"
                                 "  platform: —\n"
                                 "  registry: —\n"
                                 "  runtime:  —\n"
                                 "  tui:      —\n"
                                 "  plugin:   —\n"
                                 "  installed:—\n"
                                 "  path:     " +
                                 path);
}

TEST(VersionReport, RecordWithoutPathHasNoPathLine) {
  InstalledInfo info;
  info.Runtime = {"ozmirad", ""};
  std::string report = FormatVersionReport("", "", "", "", info, std::nullopt);
  EXPECT_EQ(report,
            "Ozmira Rude build\n"
            "  version:  dev\n"
            "  commit:   unknown\n"
            "  built:    unknown\n"
            "  platform: unknown\n"
            "\n"
            "Install metadata\n"
            "  channel:  —\n"
            "  platform: —\n"
            "  registry: —\n"
            "  runtime:  ozmirad —\n"
            "  tui:      —\n"
            "  plugin:   —\n"
            "  installed:—");
}

TEST(VersionReport, NeitherRecordNorError) {
  EXPECT_EQ(FormatVersionReport(" 1.0 ", "c", "t", "p", std::nullopt, std::nullopt),
            "Ozmira Rude build\n"
            "  version:  1.0\n"
            "  commit:   c\n"
            "  built:    t\n"
            "  platform: p\n"
            "\n"
            "Install metadata\n"
            "  (unavailable)");
}

TEST(VersionReport, ErrorWinsOverRecord) {
  InstalledInfo info;
  info.Channel = "beta";
  std::string report = FormatVersionReport("", "", "", "", info, base::Error("boom"));
  EXPECT_TRUE(report.ends_with("Install metadata\n  error: boom")) << report;
}

TEST(VersionReport, RegistryPasswordIsNotShown) {
  InstalledInfo info;
  info.Registry = "https://user:secret@reg.test";
  std::string report = FormatVersionReport("", "", "", "", info, std::nullopt);
  EXPECT_NE(report.find("  registry: https://user:xxxxx@reg.test\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("secret"), std::string::npos);
}

TEST(VersionReport, FormatComponent) {
  struct Case {
    std::string name, version, want;
  } cases[] = {
      {"", "", "—"},
      {"ozmirad", "1.4.0", "ozmirad 1.4.0"},
      {" ozmirad ", " 1.4.0 ", "ozmirad 1.4.0"},
      {"ozmirad", "", "ozmirad —"},
      {"", "1.4.0", "— 1.4.0"},
      {"  ", "", "— —"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatComponent(c.name, c.version), c.want) << "[" << c.name << "] [" << c.version << "]";
  }
}

TEST(VersionReport, ValueOr) {
  EXPECT_EQ(valueOr("  x  ", "—"), "x");
  EXPECT_EQ(valueOr(" \t\n", "dev"), "dev");
  EXPECT_EQ(valueOr("", ""), "");
}

}  // namespace
}  // namespace ozmira::client
