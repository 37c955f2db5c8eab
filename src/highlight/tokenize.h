#pragma once

// Tokenising a whole code text with one lexer.

#include <functional>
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

}  // namespace ozmira::highlight
