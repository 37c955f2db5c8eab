/*
 * Compares scrollClip with exact expected strings, one table row per situation, and checks that
 * over-wide titles fill their room exactly. A separate test cuts a bold title and inspects the
 * decoded cells.
 */
#include "tui/kit/scroll_clip.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/style.h"
#include "text/width.h"

namespace ozmira::tui {
namespace {

const std::string kTitle = "abcdefghijklmnopqrst";  // 20 cells

struct ScrollCase {
  std::string name, text;
  int width, offset;
  std::string want;
};

class ScrollClip : public testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollClip, Window) {
  const ScrollCase& c = GetParam();
  const std::string out = scrollClip(c.text, c.width, c.offset);
  EXPECT_EQ(out, c.want);
  // A title that fits comes back unpadded and so may be narrower than the room; only wider ones
  // must fill it.
  if (c.width > 0 && text::stringWidth(c.text) > c.width) {
    EXPECT_EQ(text::stringWidth(out), c.width);
  }
}

// The title's 20 cells and the separator's 5 make a loop of 25, so offset 28 shows the same window
// as offset 3. Cells 20 and 21 are blanks, which puts the dot at offset 22.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollClip,
    testing::Values(ScrollCase{"FitsUnchanged", "short", 10, 7, "short"},
                    ScrollCase{"OffsetZeroClips", kTitle, 10, 0, "abcdefg..."},
                    ScrollCase{"NegativeOffsetClips", kTitle, 10, -4, "abcdefg..."},
                    ScrollCase{"OffsetThree", kTitle, 10, 3, "defghijklm"},
                    ScrollCase{"IntoTheSeparator", kTitle, 10, 22, "·  abcdefg"},
                    ScrollCase{"WrapsAroundTheLoop", kTitle, 10, 25 + 3, "defghijklm"},
                    ScrollCase{"NarrowClipHasNoTail", kTitle, 3, 0, "abc"},
                    ScrollCase{"ZeroWidth", kTitle, 0, 3, ""},
                    ScrollCase{"WideCharacterCutBecomesBlank", "日本語日本語", 5, 1, " 本語"}),
    [](const auto& info) { return info.param.name; });

TEST(ScrollClip, StylesSurviveTheCut) {
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
  const std::string styled = text::Style().bold(true).render(kTitle);
  const std::string out = scrollClip(styled, 10, 3);
  EXPECT_EQ(text::strip(out), "defghijklm");
  // The window starts after the point where bold was switched on, so this holds only if the cut
  // carries the earlier escape along.
  EXPECT_TRUE(text::decodeCells(out).at(0, 0).bold);
}

}  // namespace
}  // namespace ozmira::tui
