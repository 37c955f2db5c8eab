/*
 * Holds the two mappings from the library's formats to token types: a general one by text style
 * and a short table of exceptions by definition and format name. The registry tries the exceptions
 * of the chosen lexer first and falls back to the style.
 */
#include "highlight/style_tokens.h"

namespace ozmira::highlight {

// Several styles share a type, so the mapping cannot be reversed: DecVal, BaseN and Float all
// become Number.
TokenType tokenTypeForStyle(KSyntaxHighlighting::Theme::TextStyle style) {
  using S = KSyntaxHighlighting::Theme::TextStyle;
  // There is no default label, which lets a compiler warn when the enumeration has a style without
  // a case.
  switch (style) {
    case S::Normal: return TokenType::Text;
    case S::Keyword: return TokenType::Keyword;
    case S::Function: return TokenType::NameFunction;
    case S::Variable: return TokenType::NameVariable;
    case S::ControlFlow: return TokenType::Keyword;
    case S::Operator: return TokenType::Operator;
    case S::BuiltIn: return TokenType::NameBuiltin;
    case S::Extension: return TokenType::NameBuiltin;
    case S::Preprocessor: return TokenType::CommentPreproc;
    case S::Attribute: return TokenType::NameDecorator;
    case S::Char: return TokenType::StringChar;
    case S::SpecialChar: return TokenType::StringEscape;
    case S::String: return TokenType::String;
    case S::VerbatimString: return TokenType::String;
    case S::SpecialString: return TokenType::String;
    case S::Import: return TokenType::KeywordNamespace;
    case S::DataType: return TokenType::KeywordType;
    case S::DecVal: return TokenType::Number;
    case S::BaseN: return TokenType::Number;
    case S::Float: return TokenType::Number;
    case S::Constant: return TokenType::KeywordConstant;
    case S::Comment: return TokenType::Comment;
    case S::Documentation: return TokenType::Comment;
    case S::Annotation: return TokenType::CommentSpecial;
    case S::CommentVar: return TokenType::CommentSpecial;
    case S::RegionMarker: return TokenType::CommentSpecial;
    case S::Information: return TokenType::CommentSpecial;
    case S::Warning: return TokenType::CommentSpecial;
    case S::Alert: return TokenType::CommentSpecial;
    case S::Error: return TokenType::Error;
    case S::Others: return TokenType::Other;
  }
  // Reached only for a value outside the cases above, such as a style added by a later library.
  return TokenType::Other;
}

std::span<const FormatOverride> formatOverrides() {
  // Static storage keeps the returned span valid after the call. Names are compared exactly, so a
  // misspelt row matches nothing and its format keeps the type of its style. XML and HTML need
  // separate rows because only those of the chosen lexer apply.
  static constexpr FormatOverride rows[] = {
      {"Diff", "Added line", TokenType::GenericInserted},
      {"Diff", "Changed line (new)", TokenType::GenericInserted},
      {"Diff", "Removed line", TokenType::GenericDeleted},
      {"Diff", "Changed line (old)", TokenType::GenericDeleted},
      {"Diff", "Header", TokenType::GenericHeading},
      {"Diff", "File", TokenType::GenericSubheading},
      {"Markdown", "Header H1", TokenType::GenericHeading},
      {"Markdown", "Header H2", TokenType::GenericHeading},
      {"Markdown", "Header H3", TokenType::GenericHeading},
      {"Markdown", "Header H4", TokenType::GenericHeading},
      {"Markdown", "Header H5", TokenType::GenericHeading},
      {"Markdown", "Header H6", TokenType::GenericHeading},
      {"XML", "Element", TokenType::NameTag},
      {"XML", "Attribute", TokenType::NameAttribute},
      {"HTML", "Element", TokenType::NameTag},
      {"HTML", "Attribute", TokenType::NameAttribute},
  };
  return rows;
}

}  // namespace ozmira::highlight
