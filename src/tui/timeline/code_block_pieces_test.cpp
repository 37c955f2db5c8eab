#include "tui/timeline/code_block_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown.h"
#include "tui/timeline/markdown_pieces.h"
#include "tui/timeline/markdown_test_support.h"

namespace ozmira::tui {
namespace {

using markdown_testing::cellsOf;
using markdown_testing::rgb;
using markdown_testing::TrueColorTest;

using CodeBlockPieces = TrueColorTest;

// Code blocks whose comments and strings run over many lines, in a few
// languages, some untagged and highlighted as what they show reads, one
// never closed.
const std::vector<std::string>& blocks() {
  static const std::vector<std::string> all = {
      "```cpp\nint a = 1;\n/* a comment\n   over\n\n   five lines */\nauto s = R\"(raw\nstring\n)\";\n"
      "\tint b = a; // tab\nstd::string t = \"日本語 text that is wider than the narrowest box\";\n```",
      "```python\ndef f():\n    '''doc\n    string\n\n    '''\n    s = \"\"\"one\ntwo\"\"\"  \n    return s\n```",
      "~~~javascript\nconst t = `line\n${x}\nend`;\n/*\n * note\n */\nlet y = 2;\n~~~",
      "```\n--- a/file\n+++ b/file\n@@ -1,2 +1,2 @@\n-old line\n+new line\n context\n```",
      "```\n{\n  \"name\": \"a\",\n  \"list\": [1,\n    2.5e3],\n  \"nested\": {\"ok\": true}\n}\n```",
      "```\n#!/usr/bin/env python3\nx = '''\nnot code\n'''\nprint(x)\n```",
      "```go\nvar s = `raw\n\nstring`\nfunc f() {}\n/* open\nnever closed",
  };
  return all;
}

struct Drawn {
  size_t pieces = 0;
  std::vector<std::string> lines;
};

// The text cut with pieces of `lines` lines, its code pieces then of an
// eighth of that, drawn piece by piece, the last first when `lastFirst`.
Drawn drawnInPieces(const std::string& text, size_t lines, int width, bool lastFirst) {
  const auto pieces = markdownPieces::cut(text, lines);
  std::vector<std::vector<std::string>> drawn(pieces->size());
  if (lastFirst && pieces->size() > 0) drawn.back() = pieces->render(pieces->size() - 1, width, colorText);
  for (size_t i = 0; i < pieces->size(); ++i) {
    if (drawn[i].empty()) drawn[i] = pieces->render(i, width, colorText);
  }
  Drawn out{pieces->size(), {}};
  for (auto& piece : drawn) out.lines.insert(out.lines.end(), piece.begin(), piece.end());
  return out;
}

// Each piece of a block is highlighted from where the one before it left
// the highlighter: every cell, colours included, is the whole render's,
// whichever piece is drawn first.
TEST_F(CodeBlockPieces, DrawnPieceByPieceTheyAreTheWholeBlockCellForCell) {
  for (const std::string& block : blocks()) {
    const std::string text = "Before the code.\n\n" + block + "\n\nAfter it.";
    const size_t blockLines = static_cast<size_t>(std::count(block.begin(), block.end(), '\n')) + 1;
    for (size_t lines : {8, 16, 24, 40}) {
      for (int width : {8, 30, 80}) {
        for (bool lastFirst : {false, true}) {
          const std::vector<std::string> whole = renderMarkdownLines(text, width, colorText);
          const Drawn pieces = drawnInPieces(text, lines, width, lastFirst);
          const size_t codeLines = lines / markdownPieces::kCodeShare;
          EXPECT_GE(pieces.pieces, blockLines / codeLines) << block;
          EXPECT_EQ(cellsOf(pieces.lines), cellsOf(whole))
              << block << "\nin pieces of " << codeLines << " lines at " << width << (lastFirst ? ", last first" : "");
          EXPECT_EQ(pieces.lines, whole);
        }
      }
    }
  }
}

// The cut runs over a comment: its lines in later pieces are comment too.
TEST_F(CodeBlockPieces, ACommentOverSeveralPiecesIsCommentInEach) {
  const auto pieces = markdownPieces::cut("```c\nint a;\n/* one\ntwo\nthree */\nint b;\n```", 8);
  ASSERT_EQ(pieces->size(), 7u);
  const text::CellGrid two = text::decodeCells(pieces->render(3, 40, colorText).at(0));
  EXPECT_TRUE(two.text(0).starts_with("│ two")) << two.text(0);
  EXPECT_EQ(two.at(0, 2).foreground, rgb(colorDim));
  EXPECT_TRUE(two.at(0, 2).italic);
  const text::CellGrid after = text::decodeCells(pieces->render(5, 40, colorText).at(0));
  EXPECT_TRUE(after.text(0).starts_with("│ int b")) << after.text(0);
  EXPECT_NE(after.at(0, 2).foreground, rgb(colorDim));
}

// A piece can be drawn once the pieces before it in its block have been
// highlighted; each step of the work highlights one more.
TEST_F(CodeBlockPieces, APieceIsReadyOnceThoseBeforeItAreHighlighted) {
  const auto pieces = markdownPieces::cut("text\n\n```sh\necho 1\necho 2\necho 3\n```", 8);
  ASSERT_EQ(pieces->size(), 6u);
  EXPECT_TRUE(pieces->ready(0, 40, colorText));
  EXPECT_TRUE(pieces->ready(1, 40, colorText));
  EXPECT_FALSE(pieces->ready(2, 40, colorText));
  EXPECT_FALSE(pieces->ready(5, 40, colorText));
  const auto past = markdownPieces::clock::now();
  pieces->prepare(5, 40, colorText, past);
  EXPECT_TRUE(pieces->ready(2, 40, colorText));
  EXPECT_FALSE(pieces->ready(3, 40, colorText));
  pieces->prepare(5, 40, colorText, markdownPieces::clock::time_point::max());
  EXPECT_TRUE(pieces->ready(5, 40, colorText));
}

// An untagged block is highlighted as its whole code reads: that is read
// a piece at a time before any piece of it can be drawn.
TEST_F(CodeBlockPieces, AnUntaggedBlockIsReadWholeAStepAtATimeFirst) {
  const auto pieces = markdownPieces::cut("text\n\n```\n{\n\"a\": 1,\n\"b\": 2\n}\n```", 8);
  ASSERT_EQ(pieces->size(), 7u);
  EXPECT_TRUE(pieces->ready(0, 40, colorText));
  const auto past = markdownPieces::clock::now();
  for (int step = 0; step < 6; ++step) {
    EXPECT_FALSE(pieces->ready(1, 40, colorText)) << step;
    EXPECT_FALSE(pieces->ready(2, 40, colorText)) << step;
    pieces->prepare(2, 40, colorText, past);
  }
  pieces->prepare(2, 40, colorText, past);
  EXPECT_TRUE(pieces->ready(2, 40, colorText));
  EXPECT_FALSE(pieces->ready(3, 40, colorText));
}

TEST_F(CodeBlockPieces, AFenceIsWalkedAsTheRendererReadsIt) {
  const std::string text = "```py\na\n  ```  trailing\nafter";
  const codeBlockPieces::walk closed = codeBlockPieces::walkFence(text, 0, 2, 1000);
  EXPECT_EQ(closed.lines, 3u);
  EXPECT_EQ(closed.next, text.find("after"));
  EXPECT_FALSE(closed.blank);
  ASSERT_EQ(closed.pieces.size(), 2u);
  EXPECT_EQ(closed.pieces[0].end, text.find("\n  ```"));
  EXPECT_EQ(closed.pieces[1].lines, 1u);

  const codeBlockPieces::walk open = codeBlockPieces::walkFence("~~~\n```\nx", 0, 100, 4);
  EXPECT_EQ(open.lines, 3u);
  EXPECT_EQ(open.next, std::string_view::npos);
  EXPECT_EQ(open.pieces.size(), 2u);
  EXPECT_TRUE(codeBlockPieces::walkFence("```\n \n\t\n```", 0, 1, 100).blank);
}

}  // namespace
}  // namespace ozmira::tui
