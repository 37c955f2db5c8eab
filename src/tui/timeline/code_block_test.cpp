/*
 * Checks the drawn code box twice over: its shape as plain text and its colours cell by cell. The
 * shape cases are a table of BoxCase values run through one parameterised test, grouped by what
 * varies: the width, the label or the body. The colour test decodes two rendered lines into cell
 * grids and looks at chosen cells.
 */
#include "tui/timeline/code_block.h"

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "text/repeat.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/timeline/markdown_test_support.h"

namespace ozmira::tui {
namespace {

using markdown_testing::rgb;
using markdown_testing::shown;
using text::repeat;
using testing_cells::cellOf;

struct BoxCase {
  int w;
  std::string language;
  std::vector<std::string> body;
  std::vector<std::string> box;  // trailing blanks removed
};

// The parameter is one BoxCase, so a new shape needs only a new table entry in one of the suites
// below.
class CodeBlockBox : public markdown_testing::TrueColorTestWithParam<BoxCase> {};

TEST_P(CodeBlockBox, Geometry) {
  const BoxCase& c = GetParam();
  const std::vector<std::string> lines = renderMarkdownCodeBlock(c.body, c.language, c.w);
  // The text comparison settles which characters appear and where; the width check then measures
  // the raw lines, colour codes and padding included. Its max repeats the renderer's own minimum,
  // so the case of width 3 is measured against 8.
  EXPECT_EQ(shown(lines), c.box);
  for (const std::string& line : lines) EXPECT_EQ(text::stringWidth(line), std::max(c.w, 8));
}

// The rule after the label is the width less 3 for the corner and its lead-in, the label, a blank
// and the closing corner: for "python" at 40 that is 40 - 3 - 6 - 2 = 29. At 9 the label has
// exactly the four cells "code" needs, so no rule is left.
INSTANTIATE_TEST_SUITE_P(
    Widths, CodeBlockBox,
    ::testing::Values(
        BoxCase{40, "python", {"print(1)"},
                {"╭─ python " + repeat("─", 29) + "╮", "│ print(1)" + repeat(" ", 28) + " │", "╰" + repeat("─", 38) + "╯"}},
        BoxCase{20, "Python", {"print(1)"},
                {"╭─ python " + repeat("─", 9) + "╮", "│ print(1)         │", "╰" + repeat("─", 18) + "╯"}},
        BoxCase{12, "", {"x"}, {"╭─ code ───╮", "│ x        │", "╰──────────╯"}},
        BoxCase{9, "", {"x"}, {"╭─ code ╮", "│ x     │", "╰───────╯"}},
        // The narrowest box has room for three cells of label only.
        BoxCase{8, "", {"abcdef"}, {"╭─ cod ╮", "│ a... │", "╰──────╯"}},
        BoxCase{3, "go", {"x"}, {"╭─ go ─╮", "│ x    │", "╰──────╯"}}));

// At width 20 a label has 12 cells. The long Latin tag fills them with nine letters and the dots;
// the wide one stops at four characters, 8 + 3 = 11 cells, because a fifth would make 13, and the
// rule grows by one cell instead. A tag of blanks counts as no tag.
INSTANTIATE_TEST_SUITE_P(
    Labels, CodeBlockBox,
    ::testing::Values(BoxCase{20, "averyveryverylonglanguage", {"x"},
                              {"╭─ averyvery... ───╮", "│ x                │", "╰" + repeat("─", 18) + "╯"}},
                      BoxCase{20, "日本語日本語日本語", {"x"},
                              {"╭─ 日本語日... ────╮", "│ x                │", "╰" + repeat("─", 18) + "╯"}},
                      BoxCase{20, "   ", {"x"}, {"╭─ code " + repeat("─", 11) + "╮", "│ x                │",
                                                 "╰" + repeat("─", 18) + "╯"}}));

// Code has 16 cells here, so thirty letters become thirteen and the dots. Nine wide characters
// need 18 and are cut to six, 12 + 3 = 15 cells, hence the extra blank before the edge. Blank
// lines alone collapse to one empty row, as does an empty body, but a blank line after code keeps
// its row.
INSTANTIATE_TEST_SUITE_P(
    Bodies, CodeBlockBox,
    ::testing::Values(BoxCase{20, "text", {repeat("x", 30), "short"},
                              {"╭─ text " + repeat("─", 11) + "╮", "│ xxxxxxxxxxxxx... │", "│ short            │",
                               "╰" + repeat("─", 18) + "╯"}},
                      BoxCase{20, "text", {"日本語日本語日本語"},
                              {"╭─ text " + repeat("─", 11) + "╮", "│ 日本語日本語...  │", "╰" + repeat("─", 18) + "╯"}},
                      BoxCase{20, "text", {"  ", ""}, {"╭─ text " + repeat("─", 11) + "╮", "│                  │",
                                                       "╰" + repeat("─", 18) + "╯"}},
                      BoxCase{20, "text", {}, {"╭─ text " + repeat("─", 11) + "╮", "│                  │",
                                               "╰" + repeat("─", 18) + "╯"}},
                      BoxCase{20, "text", {"a", ""}, {"╭─ text " + repeat("─", 11) + "╮", "│ a                │",
                                                      "│                  │", "╰" + repeat("─", 18) + "╯"}}));

class CodeBlockStyles : public markdown_testing::TrueColorTest {};

TEST_F(CodeBlockStyles, FrameLabelAndCode) {
  // A width of 30 puts the right edge in column 29, which the checks below count on.
  const std::vector<std::string> lines = renderMarkdownCodeBlock({"def f(): pass"}, "python", 30);
  const text::CellGrid top = text::decodeCells(lines[0]);
  EXPECT_EQ(top.at(0, 0).foreground, rgb(colorBorder));
  EXPECT_EQ(cellOf(top, 0, "python").foreground, rgb(colorPurple));
  EXPECT_TRUE(cellOf(top, 0, "python").bold);
  EXPECT_EQ(top.at(0, 29).foreground, rgb(colorBorder));
  const text::CellGrid code = text::decodeCells(lines[1]);
  EXPECT_EQ(code.at(0, 0).foreground, rgb(colorBorder));
  // The keyword's colour comes from the highlighter, while the cells at both ends must keep the
  // border colour: code colouring may not run on into the right edge.
  EXPECT_EQ(cellOf(code, 0, "def").foreground, rgb(colorPurple));
  EXPECT_EQ(code.at(0, 29).foreground, rgb(colorBorder));
}

}  // namespace
}  // namespace ozmira::tui
