#include "tui/timeline/syntax_highlight.h"

#include "highlight/tokenize.h"
#include "text/lines.h"
#include "tui/kit/palette.h"

namespace ozmira::tui {

text::Style syntaxTokenStyle(highlight::TokenType type) {
  using T = highlight::TokenType;
  const text::Style style;
  switch (type) {
    case T::Comment:
    case T::CommentPreproc:
    case T::CommentSpecial: return style.foreground(colorDim).italic(true);
    case T::KeywordConstant:
    case T::KeywordType: return style.foreground(colorAccent);
    case T::Keyword:
    case T::KeywordNamespace: return style.foreground(colorPurple);
    case T::String:
    case T::StringChar:
    case T::StringEscape: return style.foreground(colorGreen);
    case T::Number: return style.foreground(colorOrange);
    case T::NameFunction:
    case T::NameDecorator: return style.foreground(colorBlue);
    case T::NameBuiltin: return style.foreground(colorAccent);
    case T::NameTag: return style.foreground(colorPurple);
    case T::NameAttribute: return style.foreground(colorAccent);
    case T::GenericInserted: return style.foreground(colorGreen);
    case T::GenericDeleted: return style.foreground(colorRed);
    case T::GenericHeading:
    case T::GenericSubheading: return style.bold(true).foreground(colorAccent);
    case T::Operator: return style.foreground(colorMuted);
    case T::Text:
    case T::Other:
    case T::Error:
    case T::NameVariable: return style.foreground(colorText);
  }
  return style.foreground(colorText);
}

highlight::Lexer markdownLexer(std::string_view code, std::string_view language) {
  if (!language.empty()) {
    if (auto lexer = highlight::lexerForName(language)) return *lexer;
  }
  if (auto lexer = highlight::lexerForContent(code)) return *lexer;
  return highlight::plainTextLexer();
}

std::vector<std::string> syntaxHighlightLines(std::string_view code, std::string_view language) {
  const std::vector<std::string_view> plain = text::splitLines(code);
  std::vector<std::string> lines(1);
  const auto done = highlight::tokenize(markdownLexer(code, language), code, [&](const highlight::Token& token) {
    const text::Style style = syntaxTokenStyle(token.type);
    bool first = true;
    for (std::string_view piece : text::splitLines(token.text)) {
      if (!first) lines.emplace_back();
      first = false;
      if (!piece.empty()) lines.back() += style.render(piece);
    }
  });
  if (!done) return {plain.begin(), plain.end()};
  if (lines.size() > plain.size()) lines.resize(plain.size());
  return lines;
}

}  // namespace ozmira::tui
