/*
 * Checks cleanPath against a table of inputs and exact results, covering rooted, relative and
 * empty paths.
 */
#include "attachmentmeta/clean_path.h"

#include <gtest/gtest.h>

namespace ozmira::attachmentmeta {
namespace {

TEST(CleanPath, LexicalRules) {
  struct Case {
    std::string_view in, want;
  };
  // In "a/../.." the first ".." cancels "a" and the second finds nothing to remove, so ".." is
  // left; under a root it would vanish.
  const Case cases[] = {
      {"/", "/"},
      {"//", "/"},
      {"/a/b", "/a/b"},
      {"/a//b///c", "/a/b/c"},
      {"/a/b/", "/a/b"},
      {"/a/./b/.", "/a/b"},
      {"/a/b/../c", "/a/c"},
      {"/a/b/../../..", "/"},
      {"/../a", "/a"},
      {"/a/dir/../file.txt", "/a/file.txt"},
      {"/a/..b/c..", "/a/..b/c.."},  // names that merely contain dots stay
      {"/a/.../b", "/a/.../b"},
      {"/with space/new\nline", "/with space/new\nline"},
      {"", "."},
      {".", "."},
      {"a/..", "."},
      {"a/../..", ".."},
      {"../../a/./b/", "../../a/b"},
      {"a//b/../c/", "a/c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cleanPath(c.in), c.want) << "input: " << c.in;
  }
}

}  // namespace
}  // namespace ozmira::attachmentmeta
