#include "tui/timeline/markdown_wrap.h"

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "text/style.h"
#include "text/width.h"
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
  EXPECT_EQ(markdownWrapLine(text::Style().bold(true).render("  "), 20), (std::vector<std::string>{""}));
}

TEST_F(MarkdownWrapLine, WrapsAtWordsAndBreaksLongOnes) {
  EXPECT_EQ(shown(markdownWrapLine("alpha beta gamma", 11)), (std::vector<std::string>{"alpha beta", "gamma"}));
  EXPECT_EQ(shown(markdownWrapLine("abcdefghijklmnopqrst", 8)),
            (std::vector<std::string>{"abcdefgh", "ijklmnop", "qrst"}));
}

TEST_F(MarkdownWrapLine, PadsEveryLineToTheWidthWhichIsAtLeastEight) {
  for (const std::string& line : markdownWrapLine("a b", 3)) EXPECT_EQ(text::stringWidth(line), 8);
  for (const std::string& line : markdownWrapLine("日本語のテキストです", 9)) EXPECT_LE(text::stringWidth(line), 9);
}

TEST_F(MarkdownWrapLine, CarriesTheStyleAcrossABreak) {
  const std::vector<std::string> lines = markdownWrapLine(text::Style().foreground(colorGreen).render("one two three"), 8);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(text::decodeCells(lines[1]).at(0, 0).foreground, rgb(colorGreen));
}

TEST_F(MarkdownWrapLine, TabsAreFourBlanks) {
  EXPECT_EQ(shown(markdownWrapLine("\tx", 20)), (std::vector<std::string>{"    x"}));
}

}  // namespace
}  // namespace ozmira::tui
