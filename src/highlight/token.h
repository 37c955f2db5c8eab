#pragma once

// What the highlighter makes of a code text: a sequence of tokens, each a
// piece of the text and its type. The types are a small taxonomy of our own
// (a category and its sub-types, such as Keyword and KeywordType); the
// adapter maps the library's text styles onto it.

#include <cstddef>
#include <string_view>

namespace ozmira::highlight {

enum class TokenType {
  Text,              // ordinary text and white space
  Other,             // a style the taxonomy has no place for
  Error,             // text the lexer finds wrong
  Comment,
  CommentPreproc,    // preprocessor lines
  CommentSpecial,    // markers inside comments: TODO, @param, region markers
  Keyword,           // control flow included
  KeywordConstant,   // true, nullptr, None
  KeywordType,       // int, char
  KeywordNamespace,  // import and include statements
  NameFunction,
  NameDecorator,     // @override, __attribute__
  NameBuiltin,       // built-in and well-known library names
  NameVariable,
  NameTag,           // markup elements
  NameAttribute,     // markup attributes
  String,
  StringChar,        // 'a'
  StringEscape,      // "\n"
  Number,
  Operator,
  GenericInserted,   // added diff lines
  GenericDeleted,    // removed diff lines
  GenericHeading,    // diff file headers, markdown headings
  GenericSubheading, // diff file names (keep last: kTokenTypes counts up to it)
};
inline constexpr std::size_t kTokenTypes = static_cast<std::size_t>(TokenType::GenericSubheading) + 1;

// A piece of the tokenised code, viewed in place, and its type.
struct Token {
  TokenType type = TokenType::Text;
  std::string_view text;
  bool operator==(const Token&) const = default;
};

}  // namespace ozmira::highlight
