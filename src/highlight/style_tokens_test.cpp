/*
 * Checks both mappings against the installed library. The style mapping is compared with a full
 * table of expected types, and each row of the override table is looked up among the library's
 * definitions and formats, because a row that matches nothing has no effect and raises no error at
 * run time.
 */
#include "highlight/style_tokens.h"

#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/Repository>
#include <gtest/gtest.h>

namespace ozmira::highlight {
namespace {

using Style = KSyntaxHighlighting::Theme::TextStyle;

// One text style and the token type it must become.
struct StyleCase {
  Style style;
  TokenType type;
};

// Each pair runs as a test of its own, so one wrong mapping does not hide the others.
class TokenTypeForStyle : public ::testing::TestWithParam<StyleCase> {};

TEST_P(TokenTypeForStyle, MapsTheLibrarysStyle) { EXPECT_EQ(tokenTypeForStyle(GetParam().style), GetParam().type); }

// Every text style of the library, in its order.
INSTANTIATE_TEST_SUITE_P(
    EveryStyle, TokenTypeForStyle,
    ::testing::Values(
        StyleCase{Style::Normal, TokenType::Text}, StyleCase{Style::Keyword, TokenType::Keyword},
        StyleCase{Style::Function, TokenType::NameFunction}, StyleCase{Style::Variable, TokenType::NameVariable},
        StyleCase{Style::ControlFlow, TokenType::Keyword}, StyleCase{Style::Operator, TokenType::Operator},
        StyleCase{Style::BuiltIn, TokenType::NameBuiltin}, StyleCase{Style::Extension, TokenType::NameBuiltin},
        StyleCase{Style::Preprocessor, TokenType::CommentPreproc},
        StyleCase{Style::Attribute, TokenType::NameDecorator}, StyleCase{Style::Char, TokenType::StringChar},
        StyleCase{Style::SpecialChar, TokenType::StringEscape}, StyleCase{Style::String, TokenType::String},
        StyleCase{Style::VerbatimString, TokenType::String}, StyleCase{Style::SpecialString, TokenType::String},
        StyleCase{Style::Import, TokenType::KeywordNamespace}, StyleCase{Style::DataType, TokenType::KeywordType},
        StyleCase{Style::DecVal, TokenType::Number}, StyleCase{Style::BaseN, TokenType::Number},
        StyleCase{Style::Float, TokenType::Number}, StyleCase{Style::Constant, TokenType::KeywordConstant},
        StyleCase{Style::Comment, TokenType::Comment}, StyleCase{Style::Documentation, TokenType::Comment},
        StyleCase{Style::Annotation, TokenType::CommentSpecial},
        StyleCase{Style::CommentVar, TokenType::CommentSpecial},
        StyleCase{Style::RegionMarker, TokenType::CommentSpecial},
        StyleCase{Style::Information, TokenType::CommentSpecial},
        StyleCase{Style::Warning, TokenType::CommentSpecial}, StyleCase{Style::Alert, TokenType::CommentSpecial},
        StyleCase{Style::Error, TokenType::Error}, StyleCase{Style::Others, TokenType::Other}));

// A renamed format in a later library would silently lose its type.
TEST(FormatOverrides, NameFormatsTheLibraryHas) {
  // A repository of the test's own, so neither the registry nor its lock is involved.
  const KSyntaxHighlighting::Repository repository;
  for (const FormatOverride& row : formatOverrides()) {
    const auto definition =
        repository.definitionForName(QString::fromUtf8(row.definition.data(), static_cast<int>(row.definition.size())));
    // Stops the test at an unknown definition, as there would be no formats to search for the row.
    ASSERT_TRUE(definition.isValid()) << row.definition;
    bool found = false;
    for (const auto& format : definition.formats()) {
      // Compares the full name with letter case, as the registry does when it resolves the
      // overrides.
      found = found || format.name().toStdString() == row.format;
    }
    // A missing format is reported with its definition and the loop goes on, so one run lists all
    // the missing formats of the definitions it reaches.
    EXPECT_TRUE(found) << row.definition << ": " << row.format;
  }
}

}  // namespace
}  // namespace ozmira::highlight
