#include "tui/timeline/syntax_highlight.h"

#include <algorithm>
#include <array>
#include <optional>

#include "text/escape.h"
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

namespace {

// The lexer the language tag names when it is known, else the one
// `byContent` finds, else plain text; the code is read only without a tag.
template <typename ByContent>
highlight::Lexer lexerForBlock(std::string_view language, ByContent byContent) {
  if (!language.empty()) {
    if (auto lexer = highlight::lexerForName(language)) return *lexer;
  }
  if (auto lexer = byContent()) return *lexer;
  return highlight::plainTextLexer();
}

}  // namespace

highlight::Lexer markdownLexer(std::string_view code, std::string_view language) {
  return lexerForBlock(language, [code] { return highlight::lexerForContent(code); });
}

highlight::Lexer markdownLexer(const highlight::ContentLexerChoice& content, std::string_view language) {
  return lexerForBlock(language, [&content] { return content.lexer(); });
}

namespace {

// What a style puts before and after one line of plain text, taken from the
// style itself once per text: a file has thousands of tokens and a handful
// of styles, and rendering each token through its style measures it again.
class TokenPainter {
 public:
  void paint(std::string& line, highlight::TokenType type, std::string_view piece) {
    if (piece.find(text::kEsc) != std::string_view::npos) {
      line += syntaxTokenStyle(type).render(piece);  // sequences inside need the style reopened after them
      return;
    }
    Frame& frame = frames_[static_cast<std::size_t>(type)];
    if (!frame.known) {
      const std::string probe = syntaxTokenStyle(type).render("x");  // no SGR sequence holds an "x"
      const std::size_t at = probe.find('x');
      frame = {probe.substr(0, at), probe.substr(at + 1), true};
    }
    line.append(frame.open).append(piece).append(frame.close);
  }

 private:
  struct Frame {
    std::string open, close;
    bool known = false;
  };
  std::array<Frame, highlight::kTokenTypes> frames_;
};

// The code's lines coloured by the tokens `lexer` gives them from `from`;
// nothing when the highlighter fails.
std::optional<highlightedStretch> paintedLines(std::string_view code, const highlight::Lexer& lexer,
                                               const highlight::LineState& from) {
  TokenPainter painter;
  std::vector<std::string> lines(1);
  auto after = highlight::tokenizeFrom(lexer, code, from, [&](const highlight::Token& token) {
    // Each line feed in the token starts the next line.
    for (std::string_view rest = token.text;;) {
      const std::size_t feed = rest.find('\n');
      const std::string_view piece = rest.substr(0, feed);
      if (!piece.empty()) painter.paint(lines.back(), token.type, piece);
      if (feed == std::string_view::npos) break;
      lines.emplace_back();
      rest.remove_prefix(feed + 1);
    }
  });
  if (!after) return std::nullopt;
  // Never more lines than the code has, so a lexer's own final line feed
  // adds none.
  lines.resize(std::min(lines.size(), static_cast<std::size_t>(std::count(code.begin(), code.end(), '\n')) + 1));
  return highlightedStretch{std::move(lines), std::move(*after)};
}

std::vector<std::string> plainLines(std::string_view code) {
  const std::vector<std::string_view> plain = text::splitLines(code);
  return {plain.begin(), plain.end()};
}

}  // namespace

std::vector<std::string> syntaxHighlightLines(std::string_view code, std::string_view language) {
  if (code.empty()) return {""};
  auto painted = paintedLines(code, markdownLexer(code, language), highlight::LineState());
  if (!painted) return plainLines(code);
  return std::move(painted->lines);
}

highlightedStretch syntaxHighlightStretch(std::string_view code, const highlight::Lexer& lexer,
                                          const highlight::LineState& from) {
  auto painted = paintedLines(code, lexer, from);
  if (!painted) return {plainLines(code), from};
  return std::move(*painted);
}

}  // namespace ozmira::tui
