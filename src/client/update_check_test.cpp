#include "client/update_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/update_test_support.h"

namespace ozmira::client {
namespace {

using updatetest::catalogueJson;
using updatetest::LoopbackRegistry;
using updatetest::ScopedEnv;
using updatetest::TempDir;

ChannelComponent published(std::string name, std::string version,
                           std::map<std::string, ChannelAsset> assets = {}) {
  ChannelComponent component;
  component.Name = std::move(name);
  component.Version = std::move(version);
  component.Assets = std::move(assets);
  return component;
}

InstalledInfo installedRuntime(std::string name, std::string version) {
  InstalledInfo info;
  info.Runtime = {std::move(name), std::move(version)};
  return info;
}

TEST(UpdateCheck, NormalizeVersion) {
  EXPECT_EQ(normalizeVersion(" V1.4.0 "), "1.4.0");
  EXPECT_EQ(normalizeVersion("vv2"), "v2");
  EXPECT_EQ(normalizeVersion("1.0.0-RC1"), "1.0.0-rc1");
  EXPECT_EQ(normalizeVersion(""), "");
}

TEST(UpdateCheck, CompareComponent) {
  ChannelAsset amd64{"https://files.test/amd64", "aa", 1};
  ChannelAsset any{"https://files.test/any", "bb", 2};
  struct Case {
    std::string name;
    std::string key;
    std::optional<InstalledInfo> installed;
    std::optional<ChannelComponent> remote;  // published under the key
    ComponentUpdate want;
  } cases[] = {
      {"same version after normalising", "runtime", installedRuntime(" ozmirad ", "V1.4.0"),
       published("daemon", "1.4.0 ", {{"linux-amd64", amd64}, {"any-any", any}}),
       {"runtime", "ozmirad", "V1.4.0", "1.4.0", false, "linux-amd64", amd64.URL, "aa", false, false}},
      {"older published version is an update", "runtime", installedRuntime("ozmirad", "1.5.0"),
       published("ozmirad", "1.4.0"),
       {"runtime", "ozmirad", "1.5.0", "1.4.0", true, "", "", "", false, false}},
      {"asset under any-any", "runtime", installedRuntime("ozmirad", "1.0"),
       published("ozmirad", "1.1", {{"any-any", any}, {"linux-arm64", amd64}}),
       {"runtime", "ozmirad", "1.0", "1.1", true, "any-any", any.URL, "bb", false, false}},
      {"missing locally takes the published name", "tui", installedRuntime("ozmirad", "1.0"),
       published(" ozmira ", "0.9.0"), {"tui", "ozmira", "", "0.9.0", true, "", "", "", true, false}},
      {"no record", "plugin", std::nullopt, published("ozmira-code", "2.0"),
       {"plugin", "ozmira-code", "", "2.0", true, "", "", "", true, false}},
      {"missing remote", "runtime", installedRuntime("ozmirad", "1.0"), std::nullopt,
       {"runtime", "ozmirad", "1.0", "", false, "", "", "", false, true}},
      {"empty published version", "runtime", installedRuntime("", "1.0"),
       published("ozmirad", "  ", {{"any-any", any}}),
       {"runtime", "ozmirad", "1.0", "", false, "", "", "", false, true}},
      {"unknown key has no installed part", "docs", installedRuntime("ozmirad", "1.0"), published("docs", "3"),
       {"docs", "docs", "", "3", true, "", "", "", true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelLatest catalog;
    if (c.remote) catalog.Components[c.key] = *c.remote;
    ComponentUpdate got = compareComponent(c.key, c.installed, catalog, "linux-amd64");
    EXPECT_EQ(got.Key, c.want.Key);
    EXPECT_EQ(got.Name, c.want.Name);
    EXPECT_EQ(got.CurrentVersion, c.want.CurrentVersion);
    EXPECT_EQ(got.LatestVersion, c.want.LatestVersion);
    EXPECT_EQ(got.UpdateAvailable, c.want.UpdateAvailable);
    EXPECT_EQ(got.AssetKey, c.want.AssetKey);
    EXPECT_EQ(got.AssetURL, c.want.AssetURL);
    EXPECT_EQ(got.AssetSHA256, c.want.AssetSHA256);
    EXPECT_EQ(got.MissingLocal, c.want.MissingLocal);
    EXPECT_EQ(got.MissingRemote, c.want.MissingRemote);
  }
}

TEST(UpdateCheck, CompareWithoutCatalogueIsMissingRemote) {
  ComponentUpdate row = compareComponent("runtime", installedRuntime("ozmirad", "1.0"), std::nullopt, "linux-amd64");
  EXPECT_TRUE(row.MissingRemote);
  EXPECT_FALSE(row.UpdateAvailable);
  EXPECT_EQ(row.CurrentVersion, "1.0");
}

TEST(UpdateCheck, BuildPlatformKey) {
#if defined(__x86_64__)
  EXPECT_EQ(buildPlatformKey(), "linux-amd64");
#endif
  EXPECT_TRUE(buildPlatformKey().starts_with("linux-"));
}

// The checks below fetch from a registry served on a thread of its own.
class ConcurrentUpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.answer("/v1/channels/stable/latest", {200, catalogueJson("", "1.5.0")});
  }

  InstalledInfo record() const {
    InstalledInfo info;
    info.Registry = registry_.base() + "/";
    info.Channel = "stable";
    info.Runtime = {"ozmirad", "v1.5.0"};
    info.TUI = {"ozmira", "0.8.0"};
    info.Plugin = {"ozmira-code", "2.0.0"};
    return info;
  }

  LoopbackRegistry registry_;
  ScopedEnv registryEnv_{"OZMIRA_REGISTRY_URL", std::nullopt};
  ScopedEnv channelEnv_{"OZMIRA_CHANNEL", std::nullopt};
};

TEST_F(ConcurrentUpdateCheck, ComparesTheRecordWithTheCatalogue) {
  base::Time before = base::Time::now();
  UpdateCheckResult result =
      CheckForUpdatesWith(base::Context::background(), record(), std::nullopt, "", "", " linux-amd64 ");
  ASSERT_TRUE(result.OK) << result.Error;
  EXPECT_EQ(result.Error, "");
  EXPECT_EQ(result.Registry, registry_.base());
  EXPECT_EQ(result.Channel, "stable");
  EXPECT_EQ(result.Platform, "linux-amd64");
  EXPECT_GE(result.CheckedAt, base::Time::fromSystemClock(before.toSystemClock() - std::chrono::seconds(1)));
  EXPECT_EQ(result.CheckedAt.offsetSeconds(), 0);
  ASSERT_TRUE(result.Installed);
  EXPECT_EQ(result.Installed->Runtime.Version, "v1.5.0");
  ASSERT_TRUE(result.Catalog);
  EXPECT_EQ(result.Catalog->Channel, "stable");  // empty in the catalogue
  EXPECT_EQ(result.InstallScriptURL, registry_.base() + "/install.sh");
  ASSERT_EQ(result.Components.size(), 3u);
  EXPECT_EQ(result.Components[0].Key, "runtime");
  EXPECT_FALSE(result.Components[0].UpdateAvailable);
  EXPECT_EQ(result.Components[0].AssetKey, "linux-amd64");
  EXPECT_EQ(result.Components[1].Key, "tui");
  EXPECT_TRUE(result.Components[1].UpdateAvailable);
  EXPECT_EQ(result.Components[1].AssetKey, "any-any");
  EXPECT_EQ(result.Components[2].Key, "plugin");
  EXPECT_FALSE(result.Components[2].UpdateAvailable);
  EXPECT_TRUE(result.UpdateAvailable);

  auto seen = registry_.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/v1/channels/stable/latest");
}

TEST_F(ConcurrentUpdateCheck, UpToDate) {
  InstalledInfo info = record();
  info.TUI.Version = "0.9.0";
  UpdateCheckResult result = CheckForUpdatesWith(base::Context::background(), info, std::nullopt, "", "", "");
  ASSERT_TRUE(result.OK) << result.Error;
  EXPECT_FALSE(result.UpdateAvailable);
  EXPECT_EQ(result.Platform, buildPlatformKey());
}

TEST_F(ConcurrentUpdateCheck, InstallScriptLocation) {
  struct Case {
    std::string published, want;
  } cases[] = {
      {"", registry_.base() + "/install.sh"},
      {"/scripts/get.sh", registry_.base() + "/scripts/get.sh"},
      {"https://cdn.test/install.sh", "https://cdn.test/install.sh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.published);
    registry_.answer("/v1/channels/stable/latest", {200, catalogueJson("stable", "1.5.0", c.published)});
    UpdateCheckResult result = CheckForUpdatesWith(base::Context::background(), record(), std::nullopt, "", "", "");
    ASSERT_TRUE(result.OK) << result.Error;
    EXPECT_EQ(result.InstallScriptURL, c.want);
  }
}

TEST_F(ConcurrentUpdateCheck, OverridesWin) {
  registry_.answer("/v1/channels/beta/latest", {200, catalogueJson("beta", "9.0.0")});
  UpdateCheckResult result = CheckForUpdatesWith(base::Context::background(), std::nullopt, std::nullopt,
                                                 registry_.base() + "///", " beta ", "");
  ASSERT_TRUE(result.OK) << result.Error;
  EXPECT_EQ(result.Channel, "beta");
  EXPECT_EQ(result.Catalog->Channel, "beta");
  EXPECT_FALSE(result.Installed);
  EXPECT_EQ(result.Registry, registry_.base());
}

TEST_F(ConcurrentUpdateCheck, MissingRecordIsANoteAndEveryRowMissesLocally) {
  ScopedEnv env("OZMIRA_REGISTRY_URL", registry_.base());
  base::Error missing("open /home/x/.ozmira/code/installed.json: no such file or directory",
                      base::ErrorKind::NotExist);
  UpdateCheckResult result = CheckForUpdatesWith(base::Context::background(), std::nullopt, missing, "", "", "");
  EXPECT_TRUE(result.OK);
  EXPECT_EQ(result.Error, "installed.json: " + missing.message());
  ASSERT_EQ(result.Components.size(), 3u);
  for (const auto& row : result.Components) {
    EXPECT_TRUE(row.MissingLocal) << row.Key;
    EXPECT_TRUE(row.UpdateAvailable) << row.Key;
  }
  EXPECT_TRUE(result.UpdateAvailable);
}

TEST_F(ConcurrentUpdateCheck, FailedFetch) {
  registry_.answer("/v1/channels/stable/latest", {404, "gone\n", "text/plain"});
  UpdateCheckResult result = CheckForUpdatesWith(base::Context::background(), record(), std::nullopt, "", "", "");
  EXPECT_FALSE(result.OK);
  EXPECT_EQ(result.Error, "channel latest " + registry_.base() + "/v1/channels/stable/latest: HTTP 404: gone");
  EXPECT_TRUE(result.Components.empty());
  EXPECT_EQ(result.InstallScriptURL, "");
  EXPECT_FALSE(result.Catalog);
  EXPECT_FALSE(result.UpdateAvailable);
  ASSERT_TRUE(result.Installed);
}

TEST_F(ConcurrentUpdateCheck, LoadErrorAndFetchErrorJoin) {
  UpdateCheckResult result = CheckForUpdatesWith(base::Context::background(), std::nullopt,
                                                 base::Error("parse installed.json: invalid JSON: x"),
                                                 "http://127.0.0.1:1", "", "");
  EXPECT_FALSE(result.OK);
  EXPECT_EQ(result.Error,
            "installed.json: parse installed.json: invalid JSON: x; fetch channel latest: Get "
            "\"http://127.0.0.1:1/v1/channels/stable/latest\": connection refused");
}

TEST_F(ConcurrentUpdateCheck, CheckForUpdatesReadsTheHomeRecord) {
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path());
  home.write(".ozmira/code/installed.json",
             fmt::format(R"({{"registry": "{}", "channel": "stable",
                              "runtime": {{"name": "ozmirad", "version": "1.5.0"}}}})",
                         registry_.base()));
  UpdateCheckResult result = CheckForUpdates(base::Context::background());
  ASSERT_TRUE(result.OK) << result.Error;
  EXPECT_EQ(result.Error, "");
  EXPECT_EQ(result.Registry, registry_.base());
  EXPECT_EQ(result.Platform, buildPlatformKey());
  ASSERT_TRUE(result.Installed);
  EXPECT_EQ(result.Installed->Path, home / ".ozmira/code/installed.json");
  EXPECT_FALSE(result.Components[0].UpdateAvailable);
}

TEST_F(ConcurrentUpdateCheck, CheckForUpdatesWithoutRecord) {
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv env("OZMIRA_REGISTRY_URL", registry_.base());
  UpdateCheckResult result = CheckForUpdates(base::Context::background());
  EXPECT_TRUE(result.OK);
  EXPECT_TRUE(result.Error.starts_with("installed.json: ")) << result.Error;
  EXPECT_FALSE(result.Installed);
}

}  // namespace
}  // namespace ozmira::client
