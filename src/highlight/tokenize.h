#pragma once

// Tokenising a code text with one lexer, whole or a stretch of lines at a
// time.

#include <functional>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "highlight/lexer.h"
#include "highlight/token.h"

namespace ozmira::highlight {

// Hands the tokens of `code` to onToken, in order; their texts are views
// into the code and, joined, give it back byte for byte (line feeds
// included, as Text tokens or inside a token of the text around them).
// Adjacent tokens of one type are merged into one, and text the lexer
// leaves unformatted is Text. onToken runs under the highlighter's lock: it
// must not call back into this library. Fails only when the highlighter
// does (it throws, or the text is too large for it); onToken may then have
// seen some of the tokens.
base::Result<void> tokenize(const Lexer& lexer, std::string_view code,
                            const std::function<void(const Token&)>& onToken);

// Where the highlighter stands between two lines: what the lines before
// left open (a comment, a string). The default is before a text's first
// line.
class LineState {
 public:
  struct data;
  LineState() = default;
  explicit LineState(std::shared_ptr<const data> state) : state_(std::move(state)) {}
  const data* get() const { return state_.get(); }

 private:
  std::shared_ptr<const data> state_;
};

// tokenize of `code` read as the lines that follow those which left `from`,
// and the state its last line leaves: tokenising a text a stretch of lines
// at a time, each from the state the last left, gives every line the
// formats a tokenize of the whole text gives it. An empty code is one
// empty line. Fails as tokenize does, leaving `from` as it was.
base::Result<LineState> tokenizeFrom(const Lexer& lexer, std::string_view code, const LineState& from,
                                     const std::function<void(const Token&)>& onToken);

}  // namespace ozmira::highlight
