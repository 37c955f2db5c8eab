#include "tui/timeline/paragraph_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/format.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown.h"
#include "tui/timeline/markdown_pieces.h"
#include "tui/timeline/markdown_test_support.h"
#include "tui/timeline/markdown_text_line.h"
#include "tui/timeline/markdown_wrap.h"

namespace ozmira::tui {
namespace {

using markdown_testing::cellsOf;
using markdown_testing::TrueColorTest;

using ParagraphPieces = TrueColorTest;

// Lines of markup whose spans run over many wrapped lines and over the
// places their shares end: bold and links with blanks inside, code spans
// in bold, unclosed markers, wide characters, tabs, indentation and words
// wider than any line.
std::string paragraph(int repeats) {
  std::string out = "   ";
  for (int i = 0; i < repeats; ++i) {
    const std::string n = std::to_string(i);
    out += "the **build step " + n + " reads `every source` file** *once and* [writes its](https://example.com/o" + n +
           ") objects ~~to disk~~ ***twice*** __over__\tand 日本語の文 " + std::string(i % 7 == 3 ? 50 : 3, 'w') +
           " e\u0301 2 * 3 ";
  }
  return out + "` **never closed";
}

std::vector<std::string> wholeRender(const std::string& line, int width) {
  return renderMarkdownTextLine(line, base::trimSpace(line), std::max(width, 8), colorText);
}

// Each piece goes on from where the one before it stopped, with the styles
// in force there: every cell is the whole line's, in whatever order the
// pieces are drawn, widths changing between renders.
TEST_F(ParagraphPieces, DrawnPieceByPieceTheyAreTheWholeLineCellForCell) {
  const std::string line = paragraph(12);
  ASSERT_TRUE(isMarkdownTextParagraph(line, base::trimSpace(line)));
  for (size_t count : {1, 2, 5, 40, 300}) {
    paragraphPieces pieces(line, count);
    for (int width : {8, 13, 30, 80, 30}) {
      for (bool lastFirst : {false, true}) {
        const std::vector<std::string> whole = wholeRender(line, width);
        std::vector<std::vector<std::string>> drawn(count);
        if (lastFirst) drawn.back() = pieces.render(count - 1, width, colorText);
        for (size_t k = 0; k + (lastFirst ? 1 : 0) < count; ++k) drawn[k] = pieces.render(k, width, colorText);
        std::vector<std::string> joined;
        for (auto& piece : drawn) joined.insert(joined.end(), piece.begin(), piece.end());
        EXPECT_EQ(cellsOf(joined), cellsOf(whole)) << count << " pieces at " << width;
        EXPECT_EQ(joined, whole) << count << " pieces at " << width;
        if (count == 5) {
          for (const auto& piece : drawn) EXPECT_GT(piece.size(), 2u) << "a share of the lines at " << width;
        }
      }
    }
  }
}

// A line longer than what is painted between two looks at the clock, cut
// as the timeline cuts a message: its pieces are the whole render.
TEST_F(ParagraphPieces, ALongLineCutIntoPiecesIsTheWholeRender) {
  const std::string text = "before\n\n" + paragraph(800) + "\n\nafter";
  const auto pieces = markdownPieces::cut(text, 1024, 16 * 1024);
  ASSERT_GT(pieces->size(), 20u);
  std::vector<std::string> joined;
  for (size_t i = 0; i < pieces->size(); ++i) {
    auto lines = pieces->render(i, 70, colorText);
    joined.insert(joined.end(), lines.begin(), lines.end());
  }
  EXPECT_EQ(joined, renderMarkdownLines(text, 70, colorText));
}

// Nothing of a piece can be drawn before the line's spans are styled; then
// the first piece can, and the others once the pieces before them are
// laid out at their width. A step of the work goes no further than asked.
TEST_F(ParagraphPieces, APieceIsReadyOnceTheLineIsStyledAndThoseBeforeItLaidOut) {
  const std::string line = paragraph(40);
  paragraphPieces pieces(line, 8);
  EXPECT_FALSE(pieces.ready(0, 40, colorText));
  const auto past = paragraphPieces::clock::now();
  pieces.prepare(3, 40, colorText, past);
  EXPECT_FALSE(pieces.ready(0, 40, colorText)) << "styled a span at a time";
  while (!pieces.ready(0, 40, colorText)) pieces.prepare(3, 40, colorText, past);
  EXPECT_TRUE(pieces.ready(0, 50, colorText));
  EXPECT_FALSE(pieces.ready(0, 40, colorDim)) << "styled in the body colour";
  EXPECT_FALSE(pieces.ready(1, 40, colorText));
  pieces.prepare(3, 40, colorText, past);
  EXPECT_TRUE(pieces.ready(1, 40, colorText));
  EXPECT_FALSE(pieces.ready(2, 40, colorText));
  pieces.prepare(3, 40, colorText, paragraphPieces::clock::time_point::max());
  EXPECT_TRUE(pieces.ready(3, 40, colorText));
  EXPECT_FALSE(pieces.ready(4, 40, colorText));
  EXPECT_FALSE(pieces.ready(1, 50, colorText)) << "laid out at 40";
  EXPECT_EQ(pieces.render(1, 50, colorText).empty(), false);
}

// Only a long line of markup drawn as plain text is cut within: one of
// plain words is drawn whole quickly, and an item or a quote is drawn as
// such.
TEST_F(ParagraphPieces, OnlyALongLineOfMarkupDrawnAsPlainTextIsCut) {
  const std::string markup = paragraph(30);
  const std::string words(markup.size(), 'w');
  for (const std::string& whole : {words, "- " + markup, "> " + markup, "# " + markup, "1. " + markup}) {
    EXPECT_EQ(markdownPieces::cut(whole, 1024, 1024)->size(), 1u) << whole.substr(0, 10);
  }
  EXPECT_EQ(markdownPieces::cut(markup, 1024, 1024)->size(), (markup.size() + 255) / 256);
  EXPECT_EQ(markdownPieces::cut("**bold start** " + markup, 1024, 1024)->size() > 1, true);
}

TEST(MarkdownTextParagraph, IsTheLastRuleOfTheLineRenderer) {
  for (const std::string line : {"plain", "**bold** start", "*not an item", "-not an item", "+x", "1 2 3",
                                 "12:30 lunch", "#hashtag", "# heading", "- item", "* item", "+ item", "- [ ] task",
                                 "3. third", "4) fourth", "> quote", ">quote", "---", "* * *", "___", "  indented",
                                 "|pipe", "~tilde"}) {
    const std::string_view trimmed = base::trimSpace(line);
    const std::vector<std::string> asText =
        markdownWrapLine(text::Style().foreground(colorText).render(renderInlineMarkdown(line)), 40);
    EXPECT_EQ(isMarkdownTextParagraph(line, trimmed), renderMarkdownTextLine(line, trimmed, 40, colorText) == asText)
        << line;
  }
}

}  // namespace
}  // namespace ozmira::tui
