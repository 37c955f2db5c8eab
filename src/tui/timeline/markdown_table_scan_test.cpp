#include "tui/timeline/markdown_table_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/format.h"
#include "text/escape.h"
#include "text/width.h"
#include "tui/timeline/markdown_inline.h"
#include "tui/timeline/markdown_table.h"

namespace ozmira::tui {
namespace {

// Each column's widest cell after `row`, as the rule reads a cell: as wide
// as its inline render.
std::vector<int> measuredByTheRule(std::vector<int> widest, std::string_view row) {
  const std::vector<std::string> cells = splitMarkdownTableRow(row);
  if (widest.size() < cells.size()) widest.resize(cells.size(), 1);
  for (size_t j = 0; j < cells.size(); ++j) {
    widest[j] = std::max(widest[j], text::stringWidth(text::strip(renderInlineMarkdown(cells[j]))));
  }
  return widest;
}

bool plain(std::string_view line) {
  for (const char c : line) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7f || std::string_view("`]:*_~\\").find(c) != std::string_view::npos) return false;
  }
  return true;
}

// Random lines, some longer than the 64 bytes read at a time, with "|"s,
// blanks and line breaks on both sides of where a read ends: a plain row
// ends where its line break is and is measured as the rule does; any other
// line is left to the general measure.
TEST(PlainTableReader, ReadsPlainLinesAsTheRuleDoesAndNoOthers) {
  const std::string pieces[] = {"a", "bc", " ", "  ", "|", "| ", " |", "word", "&amp;", "(x)",
                                "[x](y)", "*", "\\|", "\t", "\xc3\xa9", "`", ":", "~", "_", "\x7f", "\r"};
  std::mt19937 random(5);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    for (int lines = 1 + static_cast<int>(random() % 12); lines > 0; --lines) {
      std::string line = random() % 4 ? "|" : " ";
      const size_t length = random() % 160;
      const bool onlyPlain = random() % 3;
      while (line.size() < length) line += pieces[random() % (onlyPlain ? 10 : std::size(pieces))];
      if (random() % 2) line += "|";
      text += line + (lines > 1 || random() % 2 ? "\n" : "");
    }
    // Each line alone: a plain row is read and measured as the rule
    // measures it; any other line stops the read, `widest` as it was.
    auto rowByTheRule = [&](std::string_view line) {
      return plain(line) && isMarkdownTableRow(base::trimSpace(line));
    };
    for (size_t start = 0; start < text.size();) {
      const size_t nl = text.find('\n', start);
      const size_t end = nl == std::string::npos ? text.size() : nl;
      const std::string_view line = std::string_view(text).substr(start, end - start);
      const bool row = rowByTheRule(line);
      const std::vector<int> before{1, 1, 7};
      std::vector<int> widest = before, alone = before;
      std::vector<size_t> ends;
      plainTableReader(text).readRows(start, widest, ends, 1);
      EXPECT_EQ(ends, row ? std::vector<size_t>{end} : std::vector<size_t>{}) << line;
      EXPECT_EQ(widest, row ? measuredByTheRule(before, line) : before) << line;
      EXPECT_EQ(measurePlainTableRow(alone, line), row) << line;
      EXPECT_EQ(alone, widest) << line;
      start = end + 1;
    }
    // Row after row from each line's start: the rows up to the first line
    // that is none, or up to `most`, each measured as the rule does.
    for (size_t from = 0; from < text.size(); from = text.find('\n', from) + 1) {
      for (const size_t most : {size_t{1}, size_t{3}, size_t{100}}) {
        std::vector<int> expectedWidest{2}, widest{2};
        std::vector<size_t> expected, ends;
        for (size_t start = from; start < text.size() && expected.size() < most;) {
          const size_t nl = text.find('\n', start);
          const size_t end = nl == std::string::npos ? text.size() : nl;
          const std::string_view line = std::string_view(text).substr(start, end - start);
          if (!rowByTheRule(line)) break;
          expectedWidest = measuredByTheRule(expectedWidest, line);
          expected.push_back(end);
          start = end + 1;
        }
        plainTableReader(text).readRows(from, widest, ends, most);
        EXPECT_EQ(ends, expected) << text.substr(from);
        EXPECT_EQ(widest, expectedWidest) << text.substr(from);
      }
      if (text.find('\n', from) == std::string::npos) break;
    }
  }
}

// Bytes of every kind, the ones a plain line may not hold among them: the
// block the readers use is the one every processor finds.
TEST(PlainTableReader, BlocksAreTheSameOnEveryProcessor) {
  std::mt19937 random(11);
  const std::string_view kinds = "|| \n\t\r\x1b\x7f\x80\xc3\xff`]:*_~\\ax9(";
  for (int round = 0; round < 2000; ++round) {
    char bytes[64];
    for (char& b : bytes) b = kinds[random() % kinds.size()];
    const plainTableBlock wide = tableBlock(bytes), portable = portableTableBlock(bytes);
    EXPECT_EQ(wide.breaks, portable.breaks);
    EXPECT_EQ(wide.bars, portable.bars);
    EXPECT_EQ(wide.filled, portable.filled);
    EXPECT_EQ(wide.unplain, portable.unplain);
  }
}

}  // namespace
}  // namespace ozmira::tui
