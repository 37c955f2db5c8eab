/*
 * Checks formatBytes at the unit boundaries, below zero and beyond the last unit.
 */
#include "tui/kit/byte_size.h"

#include <gtest/gtest.h>

#include <string>

namespace ozmira::tui {
namespace {

TEST(FormatBytes, UnitsOf1024) {
  struct Case {
    int64_t bytes;
    std::string want;
  };
  // 1048575 / 1024 is just under 1024, so the unit stays KB and rounding prints 1024.0KB.
  for (const Case& c : {Case{0, "0B"}, Case{-5, "0B"}, Case{1023, "1023B"}, Case{1024, "1.0KB"},
                        Case{1536, "1.5KB"}, Case{1048575, "1024.0KB"}, Case{1572864, "1.5MB"},
                        Case{int64_t{1} << 40, "1.0TB"}, Case{int64_t{1} << 50, "1024.0TB"}}) {
    EXPECT_EQ(formatBytes(c.bytes), c.want) << c.bytes;
  }
}

}  // namespace
}  // namespace ozmira::tui
