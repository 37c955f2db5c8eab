/*
 * Starts real registries on free ports and queries them over HTTP, once without an installer and
 * once with one. Each registry stops when its pointer leaves the test.
 */
#include "runtime/update_registry.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace ozmira::testruntime {
namespace {

TEST(UpdateRegistry, ServesItsChannelsCatalogueAndNothingToRun) {
  // A channel other than the default shows that the served path follows the catalogue.
  const nlohmann::json catalogue{{"channel", "beta"}, {"components", {{"runtime", {{"version", "1.4.0"}}}}}};
  auto registry = UpdateRegistry::start(catalogue);
  ASSERT_TRUE(registry) << registry.error();
  ASSERT_TRUE((*registry)->base().starts_with("http://127.0.0.1:"));
  httplib::Client client((*registry)->base());

  auto latest = client.Get("/v1/channels/beta/latest");
  // The result is empty when no response came at all, so it is checked before its status is read.
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->status, 200);
  EXPECT_EQ(latest->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(nlohmann::json::parse(latest->body), catalogue);
  // Another channel, an installer that was not given, and a path the registry doesn't know.
  for (const char* path : {"/v1/channels/stable/latest", "/install.sh", "/"}) {
    auto missing = client.Get(path);
    ASSERT_TRUE(missing) << path;
    EXPECT_EQ(missing->status, 404) << path;
  }
  // Refused for not being an object, before a server is made.
  EXPECT_FALSE(UpdateRegistry::start(nlohmann::json::array()));
}

TEST(UpdateRegistry, ServesTheInstallerItIsGiven) {
  const std::string installer = "#!/usr/bin/env bash\necho nothing to install\n";
  auto registry = UpdateRegistry::start(nlohmann::json{{"channel", "stable"}}, installer);
  ASSERT_TRUE(registry) << registry.error();
  httplib::Client client((*registry)->base());
  auto script = client.Get("/install.sh");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_EQ(script->body, installer);
  // Paths are compared whole, so a similar name is still missing.
  auto other = client.Get("/install.ps1");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 404);
}

}  // namespace
}  // namespace ozmira::testruntime
