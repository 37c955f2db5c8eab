#include "client/update_registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/update_test_support.h"

namespace ozmira::client {
namespace {

using updatetest::ScopedEnv;

InstalledInfo recordWith(std::string registry, std::string channel) {
  InstalledInfo info;
  info.Registry = std::move(registry);
  info.Channel = std::move(channel);
  return info;
}

// What a value resolves to from the override given, the install record and
// the environment variable.
struct ResolveCase {
  std::string name;
  std::string override;
  std::optional<InstalledInfo> installed;
  std::optional<std::string> env;
  std::string want;
};

TEST(UpdateRegistry, ResolveRegistryURL) {
  const ResolveCase cases[] = {
      {"override first", " https://override.test// ", recordWith("https://record.test", ""), "https://env.test",
       "https://override.test"},
      {"record next", "  ", recordWith(" https://record.test/ ", ""), "https://env.test", "https://record.test"},
      {"environment next", "", recordWith("", ""), " http://127.0.0.1:9/ ", "http://127.0.0.1:9"},
      {"no record", "", std::nullopt, "https://env.test", "https://env.test"},
      {"only slashes count as blank", "///", recordWith("/", ""), "https://env.test", "https://env.test"},
      {"built-in default", "", std::nullopt, std::nullopt, std::string(kDefaultRegistryURL)},
      {"blank environment", "", std::nullopt, "  ", std::string(kDefaultRegistryURL)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv env("OZMIRA_REGISTRY_URL", c.env);
    EXPECT_EQ(ResolveRegistryURL(c.installed, c.override), c.want);
  }
}

TEST(UpdateRegistry, DefaultRegistryIsHttps) {
  EXPECT_TRUE(kDefaultRegistryURL.starts_with("https://"));
  EXPECT_FALSE(kDefaultRegistryURL.ends_with("/"));
  EXPECT_TRUE(checkInstallerRegistry(kDefaultRegistryURL));
}

TEST(UpdateRegistry, ResolveChannel) {
  const ResolveCase cases[] = {
      {"override first", " beta ", recordWith("", "nightly"), "edge", "beta"},
      {"record next", " ", recordWith("", " nightly "), "edge", "nightly"},
      {"environment next", "", recordWith("", ""), " edge ", "edge"},
      {"stable otherwise", "", std::nullopt, std::nullopt, "stable"},
      {"blank environment", "", std::nullopt, "\t", "stable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv env("OZMIRA_CHANNEL", c.env);
    EXPECT_EQ(ResolveChannel(c.installed, c.override), c.want);
  }
}

TEST(UpdateRegistry, InstallerRegistryMustBeHttpsOrLoopback) {
  for (const char* trusted : {"https://updates.test", "https://10.0.0.1:8443/base", "http://127.0.0.1:8080",
                              "http://127.9.8.7", "http://localhost:1234", "http://LOCALHOST", "http://[::1]:99",
                              "https://user:pw@updates.test"}) {
    EXPECT_TRUE(checkInstallerRegistry(trusted)) << trusted;
  }
  struct Refused {
    std::string registry, message;
  } refused[] = {
      {"http://registry.invalid",
       "refusing to download and run install.sh from http://registry.invalid: the registry must use https or a "
       "loopback address"},
      {"http://10.0.0.1:8080", "refusing to download and run install.sh from http://10.0.0.1:8080: the registry "
                               "must use https or a loopback address"},
      {"http://127.0.0.1.example.test",
       "refusing to download and run install.sh from http://127.0.0.1.example.test: the registry must use https or "
       "a loopback address"},
      {"ftp://127.0.0.1", "refusing to download and run install.sh from ftp://127.0.0.1: the registry must use "
                          "https or a loopback address"},
      {"http://user:secret@mirror.test", "refusing to download and run install.sh from "
                                         "http://user:xxxxx@mirror.test: the registry must use https or a loopback "
                                         "address"},
  };
  for (const auto& c : refused) {
    auto checked = checkInstallerRegistry(c.registry);
    ASSERT_FALSE(checked) << c.registry;
    EXPECT_EQ(checked.error().message(), c.message);
  }
  auto invalid = checkInstallerRegistry("updates.test");
  ASSERT_FALSE(invalid);
  EXPECT_TRUE(invalid.error().message().starts_with("invalid registry URL \"updates.test\": "))
      << invalid.error().message();
}

}  // namespace
}  // namespace ozmira::client
