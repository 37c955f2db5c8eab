/*
 * Checks the expansion of one nested document and the error text for a name without a value.
 */
#include "runtime/variables.h"

#include <gtest/gtest.h>

namespace ozmira::testruntime {
namespace {

using nlohmann::json;

TEST(Variables, PlaceholdersInTextsAreReplacedEverywhereButKeys) {
  const std::map<std::string, std::string> values{{"project", "/tmp/p"}, {"other", "/tmp/o"}};
  // The list holds two placeholders in one text, a number, a "$ {" whose blank keeps it from
  // matching, and an unclosed "${".
  auto expanded = expandVariables(
      {{"cwd", "${project}"}, {"${project}", 1}, {"list", {"${other}/x and ${project}", 5, "$ {project}", "${"}}},
      values);
  ASSERT_TRUE(expanded) << expanded.error();
  EXPECT_EQ(*expanded, (json{{"cwd", "/tmp/p"}, {"${project}", 1}, {"list", {"/tmp/o/x and /tmp/p", 5, "$ {project}", "${"}}}));
  auto missing = expandVariables({{"cwd", "${home}"}}, values);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "scenario: no value for ${home}");
}

}  // namespace
}  // namespace ozmira::testruntime
