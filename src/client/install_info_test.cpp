/*
 * Checks how the install record is located, read and decoded, using files written into temporary
 * folders. The tests that rely on the default path point HOME at such a folder first. The failure
 * tests keep three outcomes apart: a blank path, a file that cannot be read, and a file that was
 * read but does not decode.
 */
#include "client/install_info.h"

#include <gtest/gtest.h>

#include <string>

#include "client/update_test_support.h"

namespace ozmira::client {
namespace {

using updatetest::ScopedEnv;
using updatetest::TempDir;

TEST(InstalledInfo, DefaultPathIsUnderHome) {
  TempDir home;
  // The default path is built from the home directory, so HOME has to be replaced before the path
  // is asked for.
  ScopedEnv env("HOME", home.path());
  EXPECT_EQ(DefaultInstalledPath(), home / ".ozmira/code/installed.json");
}

TEST(InstalledInfo, LoadsEveryFieldAndTheTrimmedPath) {
  // "sha" and "extra" match no field of InstalledInfo; the record has to load in spite of them.
  TempDir dir;
  std::string path = dir.write("installed.json", R"({
    "channel": "beta", "platform": "linux-amd64", "registry": "https://reg.test/",
    "runtime": {"name": "ozmirad", "version": "1.4.0"},
    "tui": {"name": "ozmira", "version": "0.9.0"},
    "plugin": {"name": "ozmira-code", "version": "2.0.0"},
    "installed_at": "2024-05-01 10:00", "sha": "ignored", "extra": {"nested": [1, 2]}
  })");
  // With the spaces and the line feed left on, this would name another file. Path is compared with
  // the trimmed form below.
  auto info = LoadInstalledInfoFrom("  " + path + "\n");
  ASSERT_TRUE(info) << info.error().message();
  EXPECT_EQ(info->Channel, "beta");
  EXPECT_EQ(info->Platform, "linux-amd64");
  EXPECT_EQ(info->Registry, "https://reg.test/");
  EXPECT_EQ(info->Runtime.Name, "ozmirad");
  EXPECT_EQ(info->Runtime.Version, "1.4.0");
  EXPECT_EQ(info->TUI.Name, "ozmira");
  EXPECT_EQ(info->TUI.Version, "0.9.0");
  EXPECT_EQ(info->Plugin.Name, "ozmira-code");
  EXPECT_EQ(info->Plugin.Version, "2.0.0");
  EXPECT_EQ(info->InstalledAt, "2024-05-01 10:00");
  EXPECT_EQ(info->Path, path);
}

TEST(InstalledInfo, MissingKeysStayEmptyAndAPathKeyIsNotRead) {
  TempDir dir;
  // The "path" key must not end up in Path, which tells where the record was really read from.
  std::string path = dir.write("installed.json", R"({"channel": "stable", "path": "/elsewhere"})");
  auto info = LoadInstalledInfoFrom(path);
  ASSERT_TRUE(info) << info.error().message();
  EXPECT_EQ(info->Channel, "stable");
  EXPECT_EQ(info->Registry, "");
  EXPECT_EQ(info->Runtime.Name, "");
  EXPECT_EQ(info->InstalledAt, "");
  EXPECT_EQ(info->Path, path);
}

TEST(InstalledInfo, Failures) {
  TempDir dir;
  struct Case {
    std::string name;
    std::string content;  // written to installed.json unless empty
    std::string messagePrefix;
  } cases[] = {
      {"invalid JSON", "{not json", "parse installed.json: invalid JSON: "},
      {"wrong type", R"({"channel": 5})", "parse installed.json: field channel: expected string, got number"},
      {"wrong nested type", R"({"runtime": {"version": 1.4}})",
       "parse installed.json: field runtime.version: expected string, got number"},
      {"not an object", "[]", "parse installed.json: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto info = LoadInstalledInfoFrom(dir.write("installed.json", c.content));
    ASSERT_FALSE(info);
    // Only the start is compared, as two of the cases leave the rest of the decoder's wording
    // open.
    EXPECT_TRUE(info.error().message().starts_with(c.messagePrefix)) << info.error().message();
    // NotExist is kept for a missing file, so a damaged record cannot pass for an absent one.
    EXPECT_FALSE(info.error().is(base::ErrorKind::NotExist));
  }
}

TEST(InstalledInfo, BlankPathAndMissingFile) {
  // The second value is blank without being empty, so it is refused only if trimming comes before
  // the check.
  for (const char* blank : {"", "  \t"}) {
    auto info = LoadInstalledInfoFrom(blank);
    ASSERT_FALSE(info);
    EXPECT_EQ(info.error().message(), "installed.json path is empty");
  }
  TempDir dir;
  auto missing = LoadInstalledInfoFrom(dir / "installed.json");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is(base::ErrorKind::NotExist)) << missing.error().message();
  // The "parse" prefix belongs to decoding alone; a read failure comes back without it.
  EXPECT_FALSE(missing.error().message().starts_with("parse")) << missing.error().message();
}

TEST(InstalledInfo, UnreadablePathIsReturnedAsItIs) {
  TempDir dir;
  // The path exists but cannot be read as a file, which gives a read failure of another kind than
  // NotExist.
  auto info = LoadInstalledInfoFrom(dir.path());  // a directory
  ASSERT_FALSE(info);
  EXPECT_FALSE(info.error().is(base::ErrorKind::NotExist));
  EXPECT_FALSE(info.error().message().starts_with("parse")) << info.error().message();
}

TEST(InstalledInfo, LoadReadsTheHomeRecord) {
  TempDir home;
  ScopedEnv env("HOME", home.path());
  home.write(".ozmira/code/installed.json", R"({"channel": "nightly"})");
  auto info = LoadInstalledInfo();
  ASSERT_TRUE(info) << info.error().message();
  EXPECT_EQ(info->Channel, "nightly");
  // Shows that the path worked out from HOME is also the one recorded in the result.
  EXPECT_EQ(info->Path, home / ".ozmira/code/installed.json");
}

}  // namespace
}  // namespace ozmira::client
