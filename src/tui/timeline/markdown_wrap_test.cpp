/*
 * Checks markdownWrapLine with fixed cases for blanks, word breaks, padding, carried styles and
 * tabs, then with random styled lines. The random test lays out the same input directly with a
 * width style and compares the results byte for byte, escape sequences and padding included.
 */
#include "tui/timeline/markdown_wrap.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "text/lines.h"
#include "text/sgr.h"
#include "text/style.h"
#include "text/width.h"
#include "tui/kit/display_text.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown_test_support.h"

namespace ozmira::tui {
namespace {

using markdown_testing::rgb;
using markdown_testing::shown;

class MarkdownWrapLine : public markdown_testing::TrueColorTest {};

TEST_F(MarkdownWrapLine, BlankGivesOneEmptyLine) {
  EXPECT_EQ(markdownWrapLine("", 20), (std::vector<std::string>{""}));
  EXPECT_EQ(markdownWrapLine("   \t", 20), (std::vector<std::string>{""}));
  // Bold sequences surround the blanks, so the text is blank only after they are stripped.
  EXPECT_EQ(markdownWrapLine(text::Style().bold(true).render("  "), 20), (std::vector<std::string>{""}));
}

TEST_F(MarkdownWrapLine, WrapsAtWordsAndBreaksLongOnes) {
  EXPECT_EQ(shown(markdownWrapLine("alpha beta gamma", 11)), (std::vector<std::string>{"alpha beta", "gamma"}));
  // Twenty letters at width 8 break into 8, 8 and 4.
  EXPECT_EQ(shown(markdownWrapLine("abcdefghijklmnopqrst", 8)),
            (std::vector<std::string>{"abcdefgh", "ijklmnop", "qrst"}));
}

TEST_F(MarkdownWrapLine, PadsEveryLineToTheWidthWhichIsAtLeastEight) {
  for (const std::string& line : markdownWrapLine("a b", 3)) EXPECT_EQ(text::stringWidth(line), 8);
  // These characters take two cells each, so four fill 8 of the 9 cells and a fifth would run
  // over.
  for (const std::string& line : markdownWrapLine("日本語のテキストです", 9)) EXPECT_LE(text::stringWidth(line), 9);
}

TEST_F(MarkdownWrapLine, CarriesTheStyleAcrossABreak) {
  const std::vector<std::string> lines = markdownWrapLine(text::Style().foreground(colorGreen).render("one two three"), 8);
  // "one two" takes 7 of the 8 cells, so "three" moves down and the green opened before "one" has
  // to hold there as well.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(text::decodeCells(lines[1]).at(0, 0).foreground, rgb(colorGreen));
}

TEST_F(MarkdownWrapLine, TabsAreFourBlanks) {
  EXPECT_EQ(shown(markdownWrapLine("\tx", 20)), (std::vector<std::string>{"    x"}));
}

// Random styled lines, short and long, against the wrap a width style
// makes: a line that fits, returned as it is and padded, must be what the
// full wrap would have made of it.
TEST_F(MarkdownWrapLine, EqualsTheWidthStylesWrap) {
  // The mix holds text whose bytes, code points and cells differ in number, nested styles and a
  // lone reset, which puts the cell count behind the shortcut to the test.
  const std::vector<std::string> pieces = {
      "word", "a", " ", "  ", "\t", "日本語", "\U0001F600", "e\u0301", "\u00A0", "x\u200D",
      text::Style().bold(true).render("bold"), text::Style().foreground(colorBlue).underline(true).render("link"),
      text::Style().foreground(colorOrange).background(colorDarkBackground).render(" code "),
      text::Style().italic(true).render(text::Style().bold(true).render("in") + " out"), std::string(text::kSgrReset),
  };
  // A fixed seed, and % in place of a distribution, give the same lines on every run, so a failure
  // can be repeated.
  std::mt19937 random(11);
  int fitting = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string line;
    const std::size_t count = random() % 24;
    for (std::size_t i = 0; i < count; ++i) line += pieces[random() % pieces.size()];
    const int width = 1 + static_cast<int>(random() % 50);
    const int w = std::max(width, 8);
    const std::vector<std::string> lines = markdownWrapLine(line, width);
    // A blank line leaves markdownWrapLine before any layout, so the width style is no measure for
    // it.
    if (lines == std::vector<std::string>{""}) continue;
    const std::string wrapped = text::Style().width(w).maxWidth(w).render(expandTabs(line));
    std::vector<std::string> expected;
    for (std::string_view piece : text::splitLines(wrapped)) expected.emplace_back(piece);
    EXPECT_EQ(lines, expected) << "line " << line << " width " << width;
    if (lines.size() == 1) ++fitting;
  }
  // Guards the test itself: if few results were a single line, the shortcut would hardly have been
  // exercised.
  EXPECT_GT(fitting, 500);
}

}  // namespace
}  // namespace ozmira::tui
