/*
 * Checks the colouring of code at three levels: the style of a single token type, the choice of
 * lexer for a block, and whole texts split into coloured lines. The colour checks decode the
 * rendered escape sequences into cells and compare those with the palette, so they hold for what
 * is drawn and not for the exact bytes written. The first two levels run from tables of cases, and
 * the last uses short snippets whose line counts and token colours are known.
 */
#include "tui/timeline/syntax_highlight.h"

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/timeline/markdown_test_support.h"

namespace ozmira::tui {
namespace {

using highlight::TokenType;
using markdown_testing::rgb;
using testing_cells::cellOf;

// Bold and italic default to false, so a row that gives only a type and a colour also checks that
// the style adds neither.
struct StyleCase {
  TokenType type;
  text::Color color;
  bool bold = false, italic = false;
};

class SyntaxTokenStyle : public markdown_testing::TrueColorTestWithParam<StyleCase> {};

TEST_P(SyntaxTokenStyle, Draws) {
  const text::Cell cell = text::decodeCells(syntaxTokenStyle(GetParam().type).render("x")).at(0, 0);
  EXPECT_EQ(cell.foreground, rgb(GetParam().color));
  EXPECT_EQ(cell.bold, GetParam().bold);
  EXPECT_EQ(cell.italic, GetParam().italic);
  // The styles set a foreground and at most bold or italic, so the background must stay as a
  // default SgrColor has it.
  EXPECT_EQ(cell.background, text::SgrColor{});
  EXPECT_FALSE(cell.underline);
}

// Holds a row for each type the switch in syntaxTokenStyle lists; a type added there needs its own
// row here. Comments pass false to reach the italic field, while headings set bold alone.
INSTANTIATE_TEST_SUITE_P(
    EveryType, SyntaxTokenStyle,
    ::testing::Values(StyleCase{TokenType::Comment, colorDim, false, true},
                      StyleCase{TokenType::CommentPreproc, colorDim, false, true},
                      StyleCase{TokenType::CommentSpecial, colorDim, false, true},
                      StyleCase{TokenType::KeywordConstant, colorAccent}, StyleCase{TokenType::KeywordType, colorAccent},
                      StyleCase{TokenType::Keyword, colorPurple}, StyleCase{TokenType::KeywordNamespace, colorPurple},
                      StyleCase{TokenType::String, colorGreen}, StyleCase{TokenType::StringChar, colorGreen},
                      StyleCase{TokenType::StringEscape, colorGreen}, StyleCase{TokenType::Number, colorOrange},
                      StyleCase{TokenType::NameFunction, colorBlue}, StyleCase{TokenType::NameDecorator, colorBlue},
                      StyleCase{TokenType::NameBuiltin, colorAccent}, StyleCase{TokenType::NameTag, colorPurple},
                      StyleCase{TokenType::NameAttribute, colorAccent},
                      StyleCase{TokenType::GenericInserted, colorGreen}, StyleCase{TokenType::GenericDeleted, colorRed},
                      StyleCase{TokenType::GenericHeading, colorAccent, true},
                      StyleCase{TokenType::GenericSubheading, colorAccent, true},
                      StyleCase{TokenType::Operator, colorMuted}, StyleCase{TokenType::Text, colorText},
                      StyleCase{TokenType::Other, colorText}, StyleCase{TokenType::Error, colorText},
                      StyleCase{TokenType::NameVariable, colorText}));

struct LexerCase {
  std::string code, language, lexer;
};

// Compares lexer names only, so it needs no true-colour fixture.
class MarkdownLexer : public ::testing::TestWithParam<LexerCase> {};

TEST_P(MarkdownLexer, Chooses) {
  EXPECT_EQ(markdownLexer(GetParam().code, GetParam().language).name(), GetParam().lexer);
}

// A known tag wins over the content: the JSON text tagged python stays Python. With the unknown
// tag the same text is read and gives JSON, and words that no content rule claims end as plain
// text whether the tag is empty or unknown.
INSTANTIATE_TEST_SUITE_P(TagThenContentThenPlain, MarkdownLexer,
                         ::testing::Values(LexerCase{"x = 1", "python", "Python"},
                                           LexerCase{"{\"a\": 1}", "python", "Python"},
                                           LexerCase{"#!/bin/sh\necho", "", "Bash"},
                                           LexerCase{"{\"a\": 1}", "no-such-tag", "JSON"},
                                           LexerCase{"--- a\n+++ b\n", "", "Diff"},
                                           LexerCase{"just words", "", "Plain Text"},
                                           LexerCase{"just words", "no-such-tag", "Plain Text"}));

class SyntaxHighlightLines : public markdown_testing::TrueColorTest {};

TEST_F(SyntaxHighlightLines, ColoursTokensLineByLine) {
  const std::vector<std::string> lines = syntaxHighlightLines("def f():\n    return 42  # answer", "python");
  // Must stop the test on a wrong count, since lines[1] is read below.
  ASSERT_EQ(lines.size(), 2u);
  const text::CellGrid first = text::decodeCells(lines[0]);
  EXPECT_EQ(first.text(0), "def f():");
  EXPECT_EQ(cellOf(first, 0, "def").foreground, rgb(colorPurple));
  const text::CellGrid second = text::decodeCells(lines[1]);
  EXPECT_EQ(second.text(0), "    return 42  # answer");
  EXPECT_EQ(cellOf(second, 0, "42").foreground, rgb(colorOrange));
  EXPECT_EQ(cellOf(second, 0, "# answer").foreground, rgb(colorDim));
  EXPECT_TRUE(cellOf(second, 0, "# answer").italic);
}

TEST_F(SyntaxHighlightLines, ATokenOverSeveralLinesKeepsItsStyleOnEach) {
  const std::vector<std::string> lines = syntaxHighlightLines("x = 1 /* one\ntwo\nthree */", "c");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(cellOf(text::decodeCells(lines[1]), 0, "two").foreground, rgb(colorDim));
  EXPECT_EQ(cellOf(text::decodeCells(lines[2]), 0, "three").foreground, rgb(colorDim));
}

TEST_F(SyntaxHighlightLines, AsManyLinesAsTheCodeHas) {
  EXPECT_EQ(syntaxHighlightLines("x", "python").size(), 1u);
  // One line feed makes two lines, the second empty. The count is capped at the line feeds in the
  // code plus one, so a feed the lexer adds at the end cannot make a third.
  EXPECT_EQ(syntaxHighlightLines("x\n", "python").size(), 2u);
  EXPECT_EQ(syntaxHighlightLines("a\n\nb", "text").size(), 3u);
  const std::vector<std::string> diff = syntaxHighlightLines("-old\n+new", "diff");
  ASSERT_EQ(diff.size(), 2u);
  EXPECT_EQ(text::decodeCells(diff[0]).at(0, 0).foreground, rgb(colorRed));
  EXPECT_EQ(text::decodeCells(diff[1]).at(0, 0).foreground, rgb(colorGreen));
}

// An empty piece is never painted, so the line between the two feeds holds no escape sequences and
// equals the empty string byte for byte.
TEST_F(SyntaxHighlightLines, EmptyLinesStayEmpty) {
  EXPECT_EQ(syntaxHighlightLines("a\n\nb", "python")[1], "");
}

// A reset inside a token would otherwise drop the token's colour for the
// rest of it.
TEST_F(SyntaxHighlightLines, ATokenKeepsItsStyleAfterAResetInsideIt) {
  // A piece holding an escape byte bypasses the cached opening and closing strings and is rendered
  // through the style itself, which opens green again after the reset, so the b that follows is
  // still green.
  const std::vector<std::string> lines = syntaxHighlightLines("s = \"a\x1b[0mb\"", "python");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(cellOf(text::decodeCells(lines[0]), 0, "b").foreground, rgb(colorGreen));
}

}  // namespace
}  // namespace ozmira::tui
