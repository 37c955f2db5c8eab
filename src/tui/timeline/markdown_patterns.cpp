#include "tui/timeline/markdown_patterns.h"

namespace ozmira::tui {

// Defined in this order in one file, so they are compiled in this order.
const RE2 markdownHeadingPattern(R"(^(#{1,6})\s+(.*)$)");
const RE2 markdownTaskPattern(R"(^(\s*)([-*+])\s+\[([ xX])\]\s+(.*)$)");
const RE2 markdownBulletPattern(R"(^(\s*)([-*+])\s+(.*)$)");
const RE2 markdownOrderedPattern(R"(^(\s*)([0-9]+[.)])\s+(.*)$)");
const RE2 markdownQuotePattern(R"(^(\s*)>\s?(.*)$)");
const RE2 markdownLinkPattern(R"(\[([^\]]+)\]\(([^)]+)\))");
const RE2 markdownURLPattern(R"(https?://[^\s<>()\x60]+)");
const RE2 markdownCodeSpanPattern("`([^`\n]+)`");  // a real line feed inside the class
const RE2 markdownBoldItalicPattern(R"(\*\*\*([^*\n]+)\*\*\*)");
const RE2 markdownBoldPattern(R"((\*\*|__)([^\n]+?)(\*\*|__))");
const RE2 markdownItalicPattern(R"(\*([^*\n]+)\*)");
const RE2 markdownStrikePattern(R"(~~([^~\n]+)~~)");

}  // namespace ozmira::tui
