#pragma once

// The markdown renderer's patterns, compiled once when the program starts.
// The first five classify a whole source line; the others find inline spans.

#include <re2/re2.h>

namespace ozmira::tui {

extern const RE2 markdownHeadingPattern;     // hashes, heading text
extern const RE2 markdownTaskPattern;        // indentation, bullet, box character, text
extern const RE2 markdownBulletPattern;      // indentation, bullet, text
extern const RE2 markdownOrderedPattern;     // indentation, number and its delimiter, text
extern const RE2 markdownQuotePattern;       // indentation, quoted text
extern const RE2 markdownLinkPattern;        // link text, target
extern const RE2 markdownURLPattern;         // a bare web address
extern const RE2 markdownCodeSpanPattern;    // the code between the backticks
extern const RE2 markdownBoldItalicPattern;  // the text
extern const RE2 markdownBoldPattern;        // opening delimiter, text, closing delimiter
extern const RE2 markdownItalicPattern;      // the text
extern const RE2 markdownStrikePattern;      // the text

}  // namespace ozmira::tui
