#include "tui/timeline/markdown_pieces.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "base/format.h"
#include "text/lines.h"
#include "tui/kit/display_text.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown.h"
#include "tui/timeline/markdown_plain_line.h"
#include "tui/timeline/markdown_test_support.h"
#include "tui/timeline/markdown_text_line.h"

namespace ozmira::tui {
namespace {

using markdown_testing::TrueColorTest;

using MarkdownPieces = TrueColorTest;

// n lines "<word> 1" to "<word> n".
std::string numbered(std::string_view word, int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += std::string(word) + " " + std::to_string(i) + "\n";
  return out;
}

// Texts whose blocks span the places a piece could end: fences closed and
// not, tables with the separator on the next line or not, blank lines at
// the ends and inside, a lone CR, tabs and escapes, a line wider than the
// width; and blocks longer than the cut first reads ahead for them: a
// table, a closed and an unclosed fence, after many plain lines.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> all = {
      numbered("p", 63) + "| h | i |\n|---|---|\n| 1 | 2 |\n" + numbered("q", 70),
      numbered("p", 10) + "```\n" + numbered("code", 300) + "```\n" + numbered("q", 130),
      numbered("p", 70) + "~~~\n" + numbered("code", 500),
      "one line",
      "\n\n  leading and trailing blank lines  \n\n\n",
      "a\n\nb\n\n\nc\nd\ne",
      "```python\ndef f():\n\treturn 1\n\n```\nafter\n```\nsecond fence\n```",
      "before\n~~~\nnever closed\nstill code\n| not | a table |\n",
      "| h1 | h2 |\n|---|--:|\n| 1 | 2 |\n| 3 | 4 |\n| 5 | 6 |\nafter",
      "before\n| a | b |\n|:-:|--:|\n| 1 | 2 |\n| a cell wider than the rest | x |\n| y | 日本語 |\n"
      "| **b** \\| c | `c` | extra |\n|\n| last |\nafter",
      "| a row | without separator |\n| next | row |\ntext",
      "| header last line |",
      "# Heading\n- item\n  - nested\n> quote\n1. first\n**bold** and `code` and [link](x)",
      "cr\ronly\r\nand crlf\x1b[31mred\x1b[0m\n" + std::string(300, 'w') + "\nend",
      "8-bit \xc2\x9b" "31m controls\n\xff\xfe invalid \xe2\x82 bytes\n\x1b]0;title\x07 and \x07 bell",
  };
  return all;
}

TEST_F(MarkdownPieces, RenderedOneAfterAnotherTheyAreTheWholeRender) {
  for (const std::string& text : texts()) {
    for (size_t linesPerPiece : {1, 2, 3, 5, 100}) {
      for (size_t bytesPerPiece : {size_t{1}, size_t{20}, markdownPieces::kBytesPerPiece}) {
        for (int width : {8, 30, 80}) {
          const auto pieces = markdownPieces::cut(text, linesPerPiece, bytesPerPiece);
          std::vector<std::string> joined;
          for (size_t i = 0; i < pieces->size(); ++i) {
            auto lines = pieces->render(i, width, colorText);
            joined.insert(joined.end(), lines.begin(), lines.end());
          }
          EXPECT_EQ(joined, renderMarkdownLines(text, width, colorText))
              << "text " << testing::PrintToString(text) << " pieces of " << linesPerPiece << " lines, "
              << bytesPerPiece << " bytes at " << width;
        }
      }
    }
  }
}

// The timeline cuts a node's text as it sanitised it, while a render of the
// whole message sanitises it once more.
TEST_F(MarkdownPieces, ATextSanitisedAlreadyRendersAsOnceMore) {
  for (const std::string& text : texts()) {
    const std::string safe = sanitizeDisplayText(text);
    const auto pieces = markdownPieces::cutSanitized(safe, 2);
    std::vector<std::string> joined;
    for (size_t i = 0; i < pieces->size(); ++i) {
      auto lines = pieces->render(i, 40, colorText);
      joined.insert(joined.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(joined, renderMarkdownLines(safe, 40, colorText)) << testing::PrintToString(text);
  }
}

// A clean text is cut where its node holds it, into the pieces a copy
// gives; one that sanitising changes, even where it is trimmed or far
// into it, is not.
TEST_F(MarkdownPieces, ACleanTextCutInPlaceGivesThePiecesOfACopy) {
  size_t clean = 0;
  for (const std::string& text : texts()) {
    const base::json::PackedObject content{{"text", text}};
    if (!displayTextIsClean(text)) {
      EXPECT_EQ(markdownPieces::cutShared(content, *content.text("text"), 3), nullptr) << testing::PrintToString(text);
      continue;
    }
    ++clean;
    for (size_t linesPerPiece : {1, 3, 100}) {
      const auto shared = markdownPieces::cutShared(content, *content.text("text"), linesPerPiece);
      ASSERT_NE(shared, nullptr) << testing::PrintToString(text);
      const auto copied = markdownPieces::cut(text, linesPerPiece);
      ASSERT_EQ(shared->size(), copied->size()) << testing::PrintToString(text);
      for (size_t i = 0; i < shared->size(); ++i) EXPECT_EQ(shared->piece(i), copied->piece(i));
    }
  }
  EXPECT_GT(clean, 5u);
  const std::string far = numbered("line", 20000);
  for (const std::string& dirty : {"\v" + far, far + "\r", far + "\x1b[31m" + far, far + "\xff"}) {
    const base::json::PackedObject content{{"text", dirty}};
    EXPECT_EQ(markdownPieces::cutShared(content, *content.text("text"), 3), nullptr);
  }
}

TEST_F(MarkdownPieces, PiecesHoldAtLeastTheirLinesAndCoverTheText) {
  const std::string text = "1\n2\n3\n> a\n- b\n8\n9\n10\n11";
  const auto pieces = markdownPieces::cut(text, 3);
  ASSERT_EQ(pieces->size(), 3u);
  EXPECT_EQ(pieces->piece(0), "1\n2\n3");
  EXPECT_EQ(pieces->piece(1), "> a\n- b\n8");
  EXPECT_EQ(pieces->piece(2), "9\n10\n11");
  size_t lines = 0;
  for (size_t i = 0; i < pieces->size(); ++i) lines += pieces->sourceLines(i);
  EXPECT_EQ(lines, 9u);
}

// A fence is one block: a piece runs on to its end, unless its code makes
// pieces of its own, of an eighth of a piece's lines or bytes.
TEST_F(MarkdownPieces, AFenceLongerThanACodePieceHasPiecesOfItsOwn) {
  const std::string fence = "```\n4\n5\n6\n7\n```";
  const auto whole = markdownPieces::cut(numbered("p", 60) + fence + "\n9\n10", 64);
  ASSERT_EQ(whole->size(), 2u);
  EXPECT_TRUE(whole->piece(0).ends_with("p 60\n" + fence));
  EXPECT_EQ(whole->piece(1), "9\n10");
  const std::string text = "1\n2\n" + fence + "\n9\n10";
  const auto cut = markdownPieces::cut(text, 16);
  ASSERT_EQ(cut->size(), 5u);
  EXPECT_EQ(cut->piece(0), "1\n2");
  EXPECT_EQ(cut->piece(1), "```\n4");
  EXPECT_EQ(cut->piece(2), "5\n6");
  EXPECT_EQ(cut->piece(3), "7\n```");
  EXPECT_EQ(cut->piece(4), "9\n10");
  const auto blank = markdownPieces::cut("```\n\n \n\t\n```\nafter", 8);
  ASSERT_EQ(blank->size(), 1u);
}

// The cut as the renderer steps, block by block over all the text's lines,
// a piece ending once it holds `step` lines or `bytes` bytes; a table
// longer than a piece, or that makes more than one, in pieces of its own,
// a fence whose code is not blank and makes more than one piece of an
// eighth of that, and a line of markup drawn as plain text and longer
// than a piece, which the first of its pieces holds.
std::vector<std::string> piecesSteppedOver(std::string_view text, size_t step,
                                           size_t bytes = markdownPieces::kBytesPerPiece) {
  const std::string safe = sanitizeDisplayText(text);
  const std::vector<std::string_view> source = text::splitLines(base::trimSpace(safe));
  std::vector<std::string> out;
  if (base::trimSpace(safe).empty()) return out;
  // The bytes of lines [first, end) as a piece holds them.
  const auto size = [&](size_t first, size_t end) {
    return static_cast<size_t>(source[end - 1].data() + source[end - 1].size() - source[first].data());
  };
  const auto emit = [&](size_t first, size_t end) {
    std::string piece;
    for (size_t k = first; k < end; ++k) piece.append(k > first ? "\n" : "").append(source[k]);
    out.push_back(std::move(piece));
  };
  const size_t codeStep = std::max<size_t>(step / markdownPieces::kCodeShare, 1);
  const size_t codeBytes = std::max<size_t>(bytes / markdownPieces::kCodeShare, 1);
  for (size_t first = 0, i = 0; i < source.size();) {
    const markdownBlock block = markdownBlockAt(source, i);
    if (block.fence) {
      const bool closed =
          block.next > i + 1 && base::trimSpace(source[block.next - 1]).starts_with(block.fence->marker);
      bool blank = true;
      for (size_t k = i + 1; k < block.next - (closed ? 1 : 0); ++k) blank = blank && base::trimSpace(source[k]).empty();
      std::vector<std::pair<size_t, size_t>> own;
      for (size_t k = i, start = i; k < block.next; ++k) {
        if (k + 1 - start >= codeStep || size(start, k + 1) >= codeBytes || k + 1 == block.next) {
          own.emplace_back(start, k + 1);
          start = k + 1;
        }
      }
      if (!blank && own.size() > 1) {
        if (i > first) emit(first, i);
        for (const auto& [from, to] : own) emit(from, to);
        first = i = block.next;
        continue;
      }
    }
    if (!block.fence && !block.table && block.line.size() > bytes && !isPlainMarkdownLine(block.line, block.trimmed) &&
        isMarkdownTextParagraph(block.line, block.trimmed)) {
      if (i > first) emit(first, i);
      emit(i, i + 1);
      const size_t share = std::max<size_t>(bytes / markdownPieces::kParagraphShare, 1);
      for (size_t k = 1; k < (block.line.size() + share - 1) / share; ++k) out.emplace_back();
      first = i = block.next;
      continue;
    }
    if (block.table) {
      std::vector<std::pair<size_t, size_t>> own;
      for (size_t k = i, start = i, quota = std::max<size_t>(step, 2), least = 2; k < block.next; ++k) {
        const size_t lines = k + 1 - start;
        if (lines >= quota || (lines >= least && size(start, k + 1) >= bytes) || k + 1 == block.next) {
          own.emplace_back(start, k + 1);
          start = k + 1;
          quota = step;
          least = 1;
        }
      }
      if (block.next - i > step || own.size() > 1) {
        if (i > first) emit(first, i);
        for (const auto& [from, to] : own) emit(from, to);
        first = i = block.next;
        continue;
      }
    }
    i = block.next;
    if (i - first < step && size(first, i) < bytes && i < source.size()) continue;
    emit(first, i);
    first = i;
  }
  return out;
}

// Random texts of lines that open blocks, look as if they might, or are
// plain: the cut ends pieces where stepping over every line does.
TEST_F(MarkdownPieces, PiecesEndWhereSteppingOverEveryLineEndsThem) {
  const std::string lines[] = {"plain",     "",           "| a | b |", "|---|---|", "```",   "```go",
                               "~~~",       "  ~~~ x",    "\u00a0```", "a | b",     "x`y",   "~ tilde",
                               "| only",    "  | c | d |", "`code`",   " \t ",      "|:-:|", "~~"};
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int n = static_cast<int>(random() % 120); n > 0; --n) text += lines[random() % std::size(lines)] + "\n";
    const size_t step = 1 + random() % 9;
    const size_t bytes = random() % 2 ? markdownPieces::kBytesPerPiece : 1 + random() % 150;
    const auto pieces = markdownPieces::cut(text, step, bytes);
    std::vector<std::string> cut;
    for (size_t i = 0; i < pieces->size(); ++i) cut.emplace_back(pieces->piece(i));
    ASSERT_EQ(cut, piecesSteppedOver(text, step, bytes))
        << testing::PrintToString(text) << " pieces of " << step << " lines, " << bytes << " bytes";
  }
}

// The cut looks ahead for blocks a stretch at a time: blocks far into a
// long text, and lines that straddle where a stretch ends, are cut alike.
TEST_F(MarkdownPieces, BlocksFarIntoALongTextAreCutAlike) {
  const std::string text = numbered("a plain line", 9000) + "| h | i |\n|---|---|\n| 1 | 2 |\n" +
                           numbered("b", 20000) + "```\n" + numbered("code", 40) + "```\n" + std::string(70000, 'w') +
                           "\n~~~\nunclosed\n" + numbered("c", 100);
  for (const size_t step : {size_t{1}, size_t{7}, size_t{64}, size_t{100000}}) {
    const auto pieces = markdownPieces::cut(text, step);
    std::vector<std::string> cut;
    for (size_t i = 0; i < pieces->size(); ++i) cut.emplace_back(pieces->piece(i));
    ASSERT_EQ(cut, piecesSteppedOver(text, step)) << "pieces of " << step;
  }
}

TEST_F(MarkdownPieces, ABlankTextHasNone) {
  EXPECT_EQ(markdownPieces::cut("", 4)->size(), 0u);
  EXPECT_EQ(markdownPieces::cut(" \n\t\n", 4)->size(), 0u);
}

}  // namespace
}  // namespace ozmira::tui
