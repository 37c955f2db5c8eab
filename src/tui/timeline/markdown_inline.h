#pragma once

// Inline spans of one markdown line: code spans, links, bare web
// addresses, bold, italic and struck-through text.

#include <string>
#include <string_view>

namespace ozmira::tui {

// One finished span while the later passes run: `key` stands in the text
// in its place, so later passes neither see nor restyle it.
struct inlineProtection {
  std::string key;
  std::string value;
};

// The text (sanitised, tabs as blanks) with its spans styled, in seven
// passes: code spans (orange on the dark background, backticks dropped),
// links ("text (target)", blue and underlined), bare addresses (blue,
// underlined), ***bold italic***, **bold** (or __bold__, or a mix of the
// two), *italic*, ~~struck~~ (dim). Unbalanced markers stay as typed. A
// span that holds an earlier one (bold around a code span) is styled around
// it, so its own style goes on after the inner span ends. Text outside the
// spans carries no style: callers render the result in their line's style.
std::string renderInlineMarkdown(std::string_view text);

}  // namespace ozmira::tui
