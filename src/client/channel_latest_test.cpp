#include "client/channel_latest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "client/update_test_support.h"

namespace ozmira::client {
namespace {

using namespace std::chrono_literals;
using updatetest::Answer;
using updatetest::catalogueJson;
using updatetest::LoopbackRegistry;

// Every test here serves a registry on a thread of its own.
class ConcurrentChannelLatest : public ::testing::Test {
 protected:
  LoopbackRegistry registry_;
  std::string latestURL(const std::string& channel) const {
    return registry_.base() + "/v1/channels/" + channel + "/latest";
  }
};

TEST_F(ConcurrentChannelLatest, DecodesTheCatalogue) {
  registry_.answer("/v1/channels/beta/latest", {200, catalogueJson("beta", "1.5.0", "/scripts/install.sh")});
  auto catalogue = FetchChannelLatest(base::Context::background(), " " + registry_.base() + "// ", " beta ");
  ASSERT_TRUE(catalogue) << catalogue.error().message();
  EXPECT_EQ(catalogue->Channel, "beta");
  EXPECT_EQ(base::formatRFC3339(catalogue->GeneratedAt), "2024-05-01T10:00:00Z");
  EXPECT_EQ(catalogue->InstallScriptURL, "/scripts/install.sh");
  ASSERT_EQ(catalogue->Components.size(), 3u);
  const ChannelComponent& runtime = catalogue->Components.at("runtime");
  EXPECT_EQ(runtime.Name, "ozmirad");
  EXPECT_EQ(runtime.Version, "1.5.0");
  EXPECT_FALSE(runtime.ManifestURL);
  const ChannelAsset& asset = runtime.Assets.at("linux-amd64");
  EXPECT_EQ(asset.URL, "https://files.test/ozmirad-amd64");
  EXPECT_EQ(asset.SHA256, "aa11");
  EXPECT_EQ(asset.Size, 1024);
  EXPECT_EQ(catalogue->Components.at("tui").Assets.count("any-any"), 1u);
  EXPECT_EQ(catalogue->Components.at("plugin").ManifestURL, "https://files.test/m.json");
  EXPECT_TRUE(catalogue->Components.at("plugin").Assets.empty());

  auto seen = registry_.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/v1/channels/beta/latest");
  EXPECT_EQ(seen[0].header("Accept"), "application/json");
}

TEST_F(ConcurrentChannelLatest, BlankChannelIsStableAndEmptyCatalogueChannelIsTheOneAsked) {
  registry_.answer("/v1/channels/stable/latest", {200, R"({"components": {}})"});
  auto catalogue = FetchChannelLatest(base::Context::background(), registry_.base(), "  ");
  ASSERT_TRUE(catalogue) << catalogue.error().message();
  EXPECT_EQ(catalogue->Channel, "stable");
  EXPECT_TRUE(catalogue->GeneratedAt.isZero());
  EXPECT_TRUE(catalogue->Components.empty());
  EXPECT_EQ(catalogue->InstallScriptURL, "");
}

TEST_F(ConcurrentChannelLatest, AnswersOtherThan200Fail) {
  struct Case {
    int status;
    std::string body;
    std::string tail;
  } cases[] = {
      {404, "  no such channel\n", "HTTP 404: no such channel"},
      {500, "", "HTTP 500: "},
      {201, catalogueJson("stable", "1.0.0"), "HTTP 201: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    registry_.answer("/v1/channels/stable/latest", {c.status, c.body});
    auto catalogue = FetchChannelLatest(base::Context::background(), registry_.base(), "stable");
    ASSERT_FALSE(catalogue);
    std::string want = "channel latest " + latestURL("stable") + ": " + c.tail;
    if (c.status == 201) {
      EXPECT_TRUE(catalogue.error().message().starts_with(want)) << catalogue.error().message();
    } else {
      EXPECT_EQ(catalogue.error().message(), want);
    }
  }
}

TEST_F(ConcurrentChannelLatest, UndecodableCatalogues) {
  struct Case {
    std::string name, body, prefix;
  } cases[] = {
      {"malformed JSON", "{\"channel\": ", "decode channel latest: invalid JSON: "},
      {"not an object", "[1, 2]", "decode channel latest: "},
      {"wrong type", R"({"components": {"runtime": {"version": 15}}})",
       "decode channel latest: field components.runtime.version: expected string, got number"},
      {"bad time", R"({"generated_at": "yesterday"})", "decode channel latest: field generated_at: parsing time"},
      {"fractional size", R"({"components": {"tui": {"assets": {"any-any": {"size": 1.5}}}}})",
       "decode channel latest: field components.tui.assets.any-any.size: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    registry_.answer("/v1/channels/stable/latest", {200, c.body});
    auto catalogue = FetchChannelLatest(base::Context::background(), registry_.base(), "stable");
    ASSERT_FALSE(catalogue);
    EXPECT_TRUE(catalogue.error().message().starts_with(c.prefix)) << catalogue.error().message();
  }
}

TEST_F(ConcurrentChannelLatest, OversizedBodyIsCutAtFourMiB) {
  // Valid JSON padded past the limit still decodes: the padding is cut off.
  std::string padded = catalogueJson("stable", "1.5.0") + std::string(5 << 20, ' ');
  registry_.answer("/v1/channels/stable/latest", {200, padded});
  auto catalogue = FetchChannelLatest(base::Context::background(), registry_.base(), "stable");
  ASSERT_TRUE(catalogue) << catalogue.error().message();
  EXPECT_EQ(catalogue->Components.at("runtime").Version, "1.5.0");

  // A catalogue longer than the limit is cut inside the JSON.
  std::string huge = R"({"channel": "stable", "install_script_url": ")" + std::string(5 << 20, 'x') + "\"}";
  registry_.answer("/v1/channels/stable/latest", {200, huge});
  auto cut = FetchChannelLatest(base::Context::background(), registry_.base(), "stable");
  ASSERT_FALSE(cut);
  EXPECT_TRUE(cut.error().message().starts_with("decode channel latest: invalid JSON: ")) << cut.error().message();
}

TEST_F(ConcurrentChannelLatest, SlowAnswerEndsWithTheContext) {
  registry_.answer("/v1/channels/stable/latest", {200, catalogueJson("stable", "1.0.0"), "application/json", true});
  auto ctx = base::Context::background().withTimeout(300ms);
  auto catalogue = FetchChannelLatest(ctx, registry_.base(), "stable");
  ASSERT_FALSE(catalogue);
  EXPECT_EQ(catalogue.error().message(),
            "fetch channel latest: Get \"" + latestURL("stable") + "\": context deadline exceeded");
  EXPECT_TRUE(catalogue.error().is(base::ErrorKind::DeadlineExceeded));
}

TEST(ChannelLatest, EmptyRegistrySendsNothing) {
  for (const char* registry : {"", "  ", "/", " // "}) {
    auto catalogue = FetchChannelLatest(base::Context::background(), registry, "stable");
    ASSERT_FALSE(catalogue);
    EXPECT_EQ(catalogue.error().message(), "registry URL is empty");
  }
}

TEST(ChannelLatest, ARequestThatCannotBeBuiltFailsWithTheRequestsOwnError) {
  struct Case {
    std::string registry, channel, error;
  } cases[] = {
      {"http://a b", "stable", R"(Get "http://a b/v1/channels/stable/latest": bad hostname)"},
      {"http://127.0.0.1:99999", "stable",
       R"(Get "http://127.0.0.1:99999/v1/channels/stable/latest": port number was not a decimal number between 0 and 65535)"},
      {"ftp://u:p@127.0.0.1", "beta", R"(Get "ftp://u:xxxxx@127.0.0.1/v1/channels/beta/latest": unsupported protocol scheme "ftp")"},
  };
  for (const auto& c : cases) {
    auto catalogue = FetchChannelLatest(base::Context::background(), c.registry, c.channel);
    ASSERT_FALSE(catalogue) << c.registry;
    EXPECT_EQ(catalogue.error().message(), c.error);
  }
}

TEST(ChannelLatest, UnreachableRegistry) {
  // Port 1 on loopback: nothing listens there.
  auto catalogue = FetchChannelLatest(base::Context::background(), "http://127.0.0.1:1", "stable");
  ASSERT_FALSE(catalogue);
  EXPECT_EQ(catalogue.error().message(),
            "fetch channel latest: Get \"http://127.0.0.1:1/v1/channels/stable/latest\": connection refused");
}

}  // namespace
}  // namespace ozmira::client
