#include "term/line_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ozmira::term {
namespace {

// Every way this machine runs, on lines around each block size, with the
// break (and a second one after it) at the block edges and without one.
// Source and destination are exactly n bytes, so the sanitizer sees any
// access past them.
TEST(CopyLine, FindsTheFirstBreakAndCopiesTheLineOnEveryProcessorPath) {
  const std::vector<LineCopy> copies = supportedLineCopies();
  ASSERT_FALSE(copies.empty());
  EXPECT_EQ(copies.front(), copyLine);
  for (std::size_t path = 0; path < copies.size(); ++path) {
    for (std::size_t n = 0; n <= 300; ++n) {
      for (std::size_t breakAt : {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{32}, std::size_t{63},
                                  std::size_t{64}, std::size_t{65}, std::size_t{127}, std::size_t{128},
                                  std::size_t{255}, std::size_t{256}, n / 2, n - 1, n}) {
        if (breakAt > n) continue;
        std::vector<char> src(n), dst(n, '#');
        for (std::size_t i = 0; i < n; ++i) src[i] = static_cast<char>('a' + i % 26);
        if (breakAt < n) src[breakAt] = '\n';
        if (breakAt + 3 < n) src[breakAt + 3] = '\n';
        const std::size_t length = copies[path](dst.data(), src.data(), n);
        ASSERT_EQ(length, breakAt) << "path " << path << ", n " << n;
        ASSERT_EQ(std::string(dst.begin(), dst.begin() + static_cast<std::ptrdiff_t>(length)),
                  std::string(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(length)))
            << "path " << path << ", n " << n;
      }
    }
  }
}

}  // namespace
}  // namespace ozmira::term
