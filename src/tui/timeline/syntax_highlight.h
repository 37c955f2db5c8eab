#pragma once

// Code text coloured token by token with the client's palette.

#include <string>
#include <string_view>
#include <vector>

#include "highlight/lexer.h"
#include "highlight/token.h"
#include "highlight/tokenize.h"
#include "text/style.h"

namespace ozmira::tui {

// The palette style of a token type: comments dim italic, keywords
// purple (constants and types accent), strings green, numbers orange,
// functions and decorators blue, built-ins and attributes accent, tags
// purple, inserted lines green, deleted red, headings bold accent,
// operators muted, everything else the text colour.
text::Style syntaxTokenStyle(highlight::TokenType type);

// The lexer for a code block: the one its language tag names when that is
// known, else the one its text asks for, else plain text.
highlight::Lexer markdownLexer(std::string_view code, std::string_view language);
// markdownLexer for a code text read into `content` a line at a time.
highlight::Lexer markdownLexer(const highlight::ContentLexerChoice& content, std::string_view language);

// The code's lines (split at LF), each coloured by its tokens; a token over
// several lines keeps its style on each. Never more lines than the code
// has, so a lexer's own final line feed adds none. The plain lines when
// the highlighter fails. The code is drawn as given: sanitise it first.
std::vector<std::string> syntaxHighlightLines(std::string_view code, std::string_view language);

// The lines of a stretch of code, coloured as syntaxHighlightLines colours
// them in the whole text, and the state its last line leaves.
struct highlightedStretch {
  std::vector<std::string> lines;
  highlight::LineState state;
};
// The lines `code` holds read with `lexer` as those that follow the lines
// which left `from`: a code text highlighted a stretch at a time, each from
// the state the last left, gives the lines syntaxHighlightLines gives. The
// plain lines, and `from`, when the highlighter fails.
highlightedStretch syntaxHighlightStretch(std::string_view code, const highlight::Lexer& lexer,
                                          const highlight::LineState& from);

}  // namespace ozmira::tui
