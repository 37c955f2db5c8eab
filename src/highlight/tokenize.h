#pragma once

// Tokenising a whole code text with one lexer.

#include <string_view>
#include <vector>

#include "base/error.h"
#include "highlight/lexer.h"
#include "highlight/token.h"

namespace ozmira::highlight {

// The tokens of `code`, in order; their texts joined give the code back
// byte for byte (line feeds included, as Text tokens or inside a token of
// the text around them). Adjacent tokens of one type are merged into one,
// and text the lexer leaves unformatted is Text. Fails only when the
// highlighter does (it throws, or the text is too large for it).
base::Result<std::vector<Token>> tokenize(const Lexer& lexer, std::string_view code);

}  // namespace ozmira::highlight
