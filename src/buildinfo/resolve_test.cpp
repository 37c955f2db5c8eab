#include "buildinfo/resolve.h"

#include <gtest/gtest.h>

namespace ozmira::buildinfo {
namespace {

constexpr char kRevision[] = "0123456789abcdef0123456789abcdef01234567";

BuildRecord record(std::vector<std::pair<std::string, std::string>> settings) { return {std::move(settings)}; }

struct Case {
  std::string name;
  BuildTexts texts;
  std::optional<BuildRecord> record;
  std::string version, commit, buildTime;
};

TEST(ResolveInfo, DefaultsTextsAndTheRecord) {
  const Case cases[] = {
      {"no texts, no record", {}, std::nullopt, "dev", "unknown", "unknown"},
      {"blank texts are defaults", {" ", "\t", "\n"}, std::nullopt, "dev", "unknown", "unknown"},
      {"texts are trimmed", {" 1.2.3 ", " abc ", " 2024 "}, std::nullopt, "1.2.3", "abc", "2024"},
      {"clean checkout",
       {},
       record({{"vcs.revision", kRevision}, {"vcs.time", "2024-05-06T07:08:09Z"}, {"vcs.modified", "false"}}),
       "dev", "0123456789ab", "2024-05-06T07:08:09Z"},
      {"uncommitted changes",
       {},
       record({{"vcs.revision", kRevision}, {"vcs.time", "2024-05-06T07:08:09Z"}, {"vcs.modified", "true"}}),
       "dev", "0123456789ab-dirty", "2024-05-06T07:08:09Z"},
      {"configured texts win over the record",
       {"1.0", "feedface", "yesterday"},
       record({{"vcs.revision", kRevision}, {"vcs.time", "2024-05-06T07:08:09Z"}}),
       "1.0", "feedface", "yesterday"},
      {"a configured commit still gets the dirty mark",
       {"", "feedface", ""},
       record({{"vcs.modified", "true"}}),
       "dev", "feedface-dirty", "unknown"},
      {"never a second dirty mark",
       {"", "feedface-dirty", ""},
       record({{"vcs.modified", "true"}}),
       "dev", "feedface-dirty", "unknown"},
      {"no dirty mark on an unknown commit", {}, record({{"vcs.modified", "true"}}), "dev", "unknown", "unknown"},
      {"only exactly true is modified",
       {},
       record({{"vcs.revision", "abc"}, {"vcs.modified", "TRUE"}}),
       "dev", "abc", "unknown"},
      {"the custom settings stand in for blank vcs ones",
       {},
       record({{"vcs.revision", "  "}, {"git_commit", " 89abcdef0123456789 "}, {"build_time", " noon "}}),
       "dev", "89abcdef0123", "noon"},
      {"the last value of a key counts",
       {},
       record({{"vcs.revision", "first"}, {"vcs.revision", "second"}}),
       "dev", "second", "unknown"},
      {"a record without settings changes nothing", {}, record({}), "dev", "unknown", "unknown"},
  };
  for (const auto& c : cases) {
    auto info = resolveInfo(c.texts, c.record, "g++ 12.2.0", "linux/amd64");
    EXPECT_EQ(info.Version, c.version) << c.name;
    EXPECT_EQ(info.GitCommit, c.commit) << c.name;
    EXPECT_EQ(info.BuildTime, c.buildTime) << c.name;
    EXPECT_EQ(info.ToolchainVersion, "g++ 12.2.0") << c.name;
    EXPECT_EQ(info.Platform, "linux/amd64") << c.name;
  }
}

TEST(FirstNonEmpty, TakesTheFirstNonBlankTrimmed) {
  EXPECT_EQ(firstNonEmpty({}), "");
  EXPECT_EQ(firstNonEmpty({"", " \t"}), "");
  EXPECT_EQ(firstNonEmpty({" ", " a ", "b"}), "a");
  EXPECT_EQ(firstNonEmpty({"\u00a0x\u3000"}), "x");
}

TEST(ShortCommit, TrimsAndCutsToTwelve) {
  EXPECT_EQ(shortCommit(""), "");
  EXPECT_EQ(shortCommit(" abc "), "abc");
  EXPECT_EQ(shortCommit("0123456789ab"), "0123456789ab");
  EXPECT_EQ(shortCommit(std::string(" ") + kRevision + "\n"), "0123456789ab");
}

}  // namespace
}  // namespace ozmira::buildinfo
