/*
 * Checks the markdown renderer from source text to finished terminal lines, for blank input, line
 * endings, the minimum width, fences, tables, folding and colours. Layout cases go through
 * render() and shown(), which leave only the visible text, while colour cases decode the styled
 * lines into cells. The fixture base sets the true-colour profile before each test, so a decoded
 * foreground can be compared with a palette colour. A sweep of mixed-script texts over widths 0 to
 * 120 closes the file with checks that hold for any input.
 */
#include "tui/timeline/markdown.h"

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "text/lines.h"
#include "text/repeat.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown_test_support.h"

namespace ozmira::tui {
namespace {

using markdown_testing::rgb;
using markdown_testing::shown;

// The default of 30 cells leaves the short inputs of these tests unwrapped, so line counts come
// from the markdown and not from word wrap.
std::vector<std::string> render(std::string_view markdown, int width = 30) {
  return renderMarkdownLines(markdown, width, colorText);
}

class MarkdownLines : public markdown_testing::TrueColorTest {};

TEST_F(MarkdownLines, BlankTextsGiveNoLines) {
  EXPECT_TRUE(render("").empty());
  EXPECT_TRUE(render("  \n\t\r\n  ").empty());
  // This input has bytes but no visible text once its two colour sequences are stripped, and that
  // counts as blank too.
  EXPECT_TRUE(render("\x1b[31m\x1b[0m").empty());
}

TEST_F(MarkdownLines, ABlankLineInsideIsOneEmptyLine) {
  // Compared without shown(), so padding counts: the middle line must be exactly the empty string,
  // not a row of blanks.
  EXPECT_EQ(render("a\n\nb"), (std::vector<std::string>{render("a")[0], "", render("b")[0]}));
}

TEST_F(MarkdownLines, LineEndings) {
  EXPECT_EQ(shown(render("a\r\nb")), (std::vector<std::string>{"a", "b"}));
  // A lone CR would send the cursor back over the line; it breaks it.
  EXPECT_EQ(shown(render("a\rb")), (std::vector<std::string>{"a", "b"}));
}

TEST_F(MarkdownLines, AWidthBelowEightIsEight) {
  // Width 3 is raised to 8, the rule is drawn 8 - 2 = 6 cells long and the line is padded back to
  // 8. shown() drops that padding, so the width is measured on the raw line.
  const std::vector<std::string> lines = render("---", 3);
  EXPECT_EQ(shown(lines), (std::vector<std::string>{text::repeat("─", 6)}));
  EXPECT_EQ(text::stringWidth(lines[0]), 8);
}

TEST_F(MarkdownLines, TheWholeTextIsTrimmedButLaterIndentationStays) {
  // The first line loses its blanks with the trim of the whole text and becomes a heading; the
  // second keeps them, and an indented "#" is plain text.
  EXPECT_EQ(shown(render("   # Title\n   # indented")), (std::vector<std::string>{"Title", "────────", "   # indented"}));
}

TEST_F(MarkdownLines, FencesTablesAndTextInOrder) {
  // No blank lines separate the blocks, so each has to end by its own rule: the box at its closing
  // fence, the table at the first line that is not a row.
  EXPECT_EQ(shown(render("Intro\n"
                         "```py\n"
                         "x = 1\n"
                         "```\n"
                         "| a | b |\n"
                         "|---|---|\n"
                         "| 1 | 2 |\n"
                         "after",
                         20)),
            (std::vector<std::string>{
                "Intro",
                "╭─ py ─────────────╮",
                "│ x = 1            │",
                "╰──────────────────╯",
                " a │ b",
                "───┼───",
                " 1 │ 2",
                "after",
            }));
}

TEST_F(MarkdownLines, AnUnclosedFenceTakesTheRest) {
  // Without a closing fence "# two" is still code and keeps its mark. A fence that names no
  // language is labelled "code".
  EXPECT_EQ(shown(render("```\none\n# two", 16)),
            (std::vector<std::string>{"╭─ code ───────╮", "│ one          │", "│ # two        │", "╰──────────────╯"}));
}

TEST_F(MarkdownLines, ATildeFenceHoldsABacktickLine) {
  // A fence is closed by its own kind of mark, so the backticks are content and the second "~~~"
  // ends the box.
  EXPECT_EQ(shown(render("~~~\n```\n~~~\nafter", 16)),
            (std::vector<std::string>{"╭─ code ───────╮", "│ ```          │", "╰──────────────╯", "after"}));
}

TEST_F(MarkdownLines, AHeaderWithoutASeparatorIsText) {
  EXPECT_EQ(shown(render("| a | b |\n| not | sep |")), (std::vector<std::string>{"| a | b |", "| not | sep |"}));
}

TEST_F(MarkdownLines, BodyColourReachesTablesAndText) {
  // The result is the text, the table header, its separator and the body row, so lines[3] is the
  // body row. Its column 0 is the blank before the cell text, which starts at column 1.
  const std::vector<std::string> lines = renderMarkdownLines("text\n| h |\n|---|\n| c |", 20, colorMuted);
  EXPECT_EQ(text::decodeCells(lines[0]).at(0, 0).foreground, rgb(colorMuted));
  EXPECT_EQ(text::decodeCells(lines[3]).at(0, 1).foreground, rgb(colorMuted));
}

// The text ends in a newline, yet it counts as ten lines: the limit of 10 below folds nothing.
std::string tenLines() {
  std::string text;
  for (int i = 1; i <= 10; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

struct FoldCase {
  int limit;
  std::vector<std::string> shown;
};

class MarkdownBlock : public markdown_testing::TrueColorTestWithParam<FoldCase> {};

TEST_P(MarkdownBlock, FoldsToTheLimit) {
  const std::string block = renderMarkdownBlock(tenLines(), 30, GetParam().limit, colorText);
  std::vector<std::string> lines;
  for (std::string_view line : text::splitLines(block)) lines.emplace_back(line);
  EXPECT_EQ(shown(lines), GetParam().shown);
}

const std::vector<std::string> kAllTen = {"line 1", "line 2", "line 3", "line 4", "line 5",
                                          "line 6", "line 7", "line 8", "line 9", "line 10"};

// A positive limit counts the fold note as one of its lines: limit 3 keeps two lines and folds 10
// - 2 = 8, and limit 1 leaves the note alone. Zero and negative limits fold nothing.
INSTANTIATE_TEST_SUITE_P(Limits, MarkdownBlock,
                         ::testing::Values(FoldCase{3, {"line 1", "line 2", "... 8 line(s) folded"}},
                                           FoldCase{1, {"... 10 line(s) folded"}},
                                           FoldCase{9, {"line 1", "line 2", "line 3", "line 4", "line 5", "line 6",
                                                        "line 7", "line 8", "... 2 line(s) folded"}},
                                           FoldCase{0, kAllTen}, FoldCase{-1, kAllTen}, FoldCase{10, kAllTen},
                                           FoldCase{11, kAllTen}));

TEST_F(MarkdownLines, TheFoldNoteIsDim) {
  const std::string block = renderMarkdownBlock(tenLines(), 30, 2, colorText);
  // Decoding the whole block gives one row per line. With limit 2 one line of text stays, so the
  // note is row 1 and counts 10 - 1 = 9.
  const text::CellGrid grid = text::decodeCells(block);
  EXPECT_EQ(grid.text(1), "... 9 line(s) folded");
  EXPECT_EQ(grid.at(1, 0).foreground, rgb(colorDim));
}

TEST_F(MarkdownLines, AnEmptyTextMakesAnEmptyBlock) { EXPECT_EQ(renderMarkdownBlock("", 30, 3, colorText), ""); }

// Every line fits its width, at every width, whatever the text holds;
// and nothing but printable text and styles reaches the terminal.
const char* const kFixtures[] = {
    "# 日本語の見出しとても長いタイトルです\n\n本文は全角文字で書かれています。とても長い行が続きます。",
    "## 😀 emoji heading 👨‍👩‍👧 family 🇯🇵 flag\n- 😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀\n  - ◦ nested 日本",
    "Averyveryveryverylongwordwithoutanybreakpointsatallthatgoesonandon and "
    "https://example.com/a/very/long/path/that/keeps/going/and/going/for/ever.html.",
    "| 名前 | 説明 | 😀 |\n|:--|:-:|--:|\n| とても長いセルの内容です | short | "
    "Averyveryveryverylongword |\n| a \\| b | `code` | **bold** |",
    "```python\ndef 関数(x):\n\treturn \"😀\" * 100  # a comment that is much longer than most boxes are wide\n```\n"
    "~~~\nunclosed 日本語日本語日本語日本語日本語日本語",
    "> quoted 日本語 text that wraps around the box more than once or twice\n> > nested\n"
    "1. first ***bold italic*** and ~~struck~~ `code span with 日本`\n- [x] done 😀\n- [ ] todo\n---\n* * *",
    "tab\tseparated\tcolumns\tand a\rcarriage return and \x1b[31mescapes\x1b[0m and \x07 bells",
    "```averyveryverylonglanguagename日本語\ncode\n```\n```\n\n```\n||\n|-|\n",
};

TEST_F(MarkdownLines, EveryLineFitsItsWidth) {
  for (const char* fixture : kFixtures) {
    for (int width = 0; width <= 120; ++width) {
      // The renderer raises small widths to 8, so for widths 0 to 7 the bound to hold is 8.
      const int w = std::max(width, 8);
      for (const std::string& line : renderMarkdownLines(fixture, width, colorText)) {
        ASSERT_LE(text::stringWidth(line), w) << "width " << width << ": " << text::strip(line);
        const std::string plain = text::strip(line);
        for (char c : plain) {
          // The cast is needed where char is signed: the bytes of non-ASCII UTF-8 would be
          // negative there and pass for control bytes.
          ASSERT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << "width " << width << ": " << plain;
        }
      }
    }
  }
}

}  // namespace
}  // namespace ozmira::tui
