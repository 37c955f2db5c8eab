#pragma once

// How the highlighter's formats become our token types: by the format's
// text style, except for a few formats whose style says little about what
// they mark (a diff's removed lines are styled as strings, for one).

#include <KSyntaxHighlighting/Theme>

#include <span>
#include <string_view>

#include "highlight/token.h"

namespace ozmira::highlight {

TokenType tokenTypeForStyle(KSyntaxHighlighting::Theme::TextStyle style);

// One format of one definition that is typed by what it marks.
struct FormatOverride {
  std::string_view definition;  // the highlighter's name: "Diff"
  std::string_view format;      // the format's name: "Removed line"
  TokenType type;
};
std::span<const FormatOverride> formatOverrides();

}  // namespace ozmira::highlight
