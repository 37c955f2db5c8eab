/*
 * Checks that packed lines read back exactly as the strings they came from, whether copied out of
 * a vector or shared out of another packedLines. Both tests keep a plain vector of strings as the
 * model and compare sizes first, so a wrong count ends the test before an index runs past the end.
 */
#include "tui/timeline/packed_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ozmira::tui {
namespace {

TEST(PackedLines, EachLineReadsBackAsItWasEmptyOnesIncluded) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"", "", ""},
      {"one"},
      {"\x1b[1mbold\x1b[0m", "", "a line of some length, past the short-string size", "", "end"},
  };
  for (const auto& lines : cases) {
    const packedLines packed(lines);
    ASSERT_EQ(packed.size(), lines.size());
    EXPECT_EQ(packed.empty(), lines.empty());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(packed[i], lines[i]) << i;
    // With no lines, back() would read index size_ - 1, which wraps round, so that case checks
    // only size() and empty().
    if (!lines.empty()) {
      EXPECT_EQ(packed.front(), lines.front());
      EXPECT_EQ(packed.back(), lines.back());
    }
  }
}

// Ranges shared from lines that are themselves made of several buffers
// read as the same lines copied.
TEST(PackedLines, SharedRangesReadAsTheLinesTheyShare) {
  packedLines source;
  source.append({"a", "b"});
  source.append({"c"});
  source.append({"d", "e", "f"});
  const std::vector<std::string> all = {"a", "b", "c", "d", "e", "f"};
  struct share {
    size_t first, count;
  };
  // {1, 3} takes b, c and d, one from each buffer. {5, 1} then {3, 2} goes backwards within the
  // last buffer, so the second range does not go on from the first, and {0, 0} adds nothing.
  const std::vector<std::vector<share>> cases = {
      {{0, 6}}, {{1, 3}}, {{2, 1}, {0, 2}}, {{5, 1}, {3, 2}, {0, 0}}, {{0, 2}, {2, 4}},
  };
  for (const auto& shares : cases) {
    packedLines shared;
    std::vector<std::string> expected;
    shared.append({"new"});
    expected.push_back("new");
    for (const auto& [first, count] : shares) {
      shared.appendShared(source, first, count);
      expected.insert(expected.end(), all.begin() + static_cast<std::ptrdiff_t>(first),
                      all.begin() + static_cast<std::ptrdiff_t>(first + count));
    }
    shared.append({"last"});
    expected.push_back("last");
    ASSERT_EQ(shared.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(shared[i], expected[i]) << i;
  }
}

}  // namespace
}  // namespace ozmira::tui
