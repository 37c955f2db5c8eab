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
    if (!lines.empty()) {
      EXPECT_EQ(packed.front(), lines.front());
      EXPECT_EQ(packed.back(), lines.back());
    }
  }
}

}  // namespace
}  // namespace ozmira::tui
