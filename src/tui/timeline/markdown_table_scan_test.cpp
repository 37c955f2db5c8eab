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
// blanks and line breaks on both sides of where a read ends: a plain line
// ends where its line break is, tells whether it is a row and measures a
// row as the rule does; any other line is left to the general measure.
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
    plainTableReader reader(text);
    for (size_t start = 0; start < text.size();) {
      const size_t nl = text.find('\n', start);
      const size_t end = nl == std::string::npos ? text.size() : nl;
      const std::string_view line = std::string_view(text).substr(start, end - start);
      std::vector<int> widest{1, 1, 7};
      const std::vector<int> before = widest;
      const auto read = reader.read(start, widest);
      ASSERT_EQ(read.has_value(), plain(line)) << line;
      if (!read) {
        EXPECT_EQ(widest, before) << line;
      } else {
        EXPECT_EQ(read->end, end) << line;
        ASSERT_EQ(read->row, isMarkdownTableRow(base::trimSpace(line))) << line;
        EXPECT_EQ(widest, read->row ? measuredByTheRule(before, line) : before) << line;
        EXPECT_EQ(measurePlainTableRow(widest, line), read->row);
      }
      start = end + 1;
    }
    // Read row after row from each line's start, as read reads them one
    // by one: the same ends, the same measure, and a stop at the first
    // line that is no plain row.
    for (size_t from = 0; from < text.size(); from = text.find('\n', from) + 1) {
      for (const size_t most : {size_t{1}, size_t{3}, size_t{100}}) {
        std::vector<int> one{2}, many{2};
        std::vector<size_t> expected, ends;
        plainTableReader single(text), rows(text);
        for (size_t start = from; start < text.size() && expected.size() < most;) {
          const auto read = single.read(start, one);
          if (!read || !read->row) break;
          expected.push_back(read->end);
          start = read->end + 1;
        }
        rows.readRows(from, many, ends, most);
        EXPECT_EQ(ends, expected) << text.substr(from);
        EXPECT_EQ(many, one) << text.substr(from);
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
