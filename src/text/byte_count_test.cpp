#include "text/byte_count.h"

#include <gtest/gtest.h>

#include <string>

namespace ozmira::text {
namespace {

// Texts long enough to be counted 64 bytes at a time, with the byte sought
// on both sides of a 64-byte boundary.
TEST(NthByteOf, FindsTheNthOfEitherByteAcrossBlocks) {
  std::string text(300, 'x');
  for (const size_t at : {3, 63, 64, 127, 200, 299}) text[at] = at % 2 ? '\n' : '\r';
  struct Case {
    size_t from, limit, n, at;
  };
  for (const Case c : {Case{0, 300, 1, 3}, Case{0, 300, 2, 63}, Case{0, 300, 3, 64}, Case{0, 300, 6, 299},
                       Case{4, 300, 1, 63}, Case{65, 300, 2, 200}, Case{0, 200, 4, 127}}) {
    size_t n = c.n;
    EXPECT_EQ(nthByteOf(text, c.from, c.limit, '\n', '\r', n), c.at) << c.from << " " << c.n;
  }
}

TEST(NthByteOf, TellsHowManyMoreWereWanted) {
  const std::string text = std::string(100, 'a') + "\n" + std::string(100, 'a') + "\n";
  size_t n = 5;
  EXPECT_EQ(nthByteOf(text, 0, text.size(), '\n', '\n', n), std::string_view::npos);
  EXPECT_EQ(n, 3u);
  n = 0;
  EXPECT_EQ(nthByteOf(text, 0, text.size(), '\n', '\n', n), std::string_view::npos);
}

}  // namespace
}  // namespace ozmira::text
