#pragma once

// The markdown renderer's quick path for plain prose, most of a reply: a
// source line that no line pattern (heading, item, quote, rule) can match
// and in which no inline span can start is drawn without running any
// pattern: its width measured and one copy into the padded row.

#include <string>
#include <string_view>
#include <vector>

#include "text/color.h"

namespace ozmira::tui {

// The line's first character after its leading white space (a superset
// of what the line patterns' \s takes, so a pattern that needs a marker
// there can only match when this is it); NUL for none.
char markdownLineLead(std::string_view line);

// Whether the sanitised source line (trailing blanks and tabs removed;
// `trimmed` is it trimmed on both sides, not empty) is plain: its first
// character starts no heading, item, quote or rule, and it holds none of
// the characters an inline span needs ("`", "[", "*", "~", "__", "://").
bool isPlainMarkdownLine(std::string_view line, std::string_view trimmed);

// Plain lines in the body colour, whose sequences are made once for a
// whole text rather than per line.
class plainMarkdownLines {
 public:
  explicit plainMarkdownLines(text::Color bodyColor);

  // Appends the display lines of a plain line at width w (at least 8):
  // the line in the body colour, tabs as blanks, padded to w, or wrapped
  // when wider.
  void append(std::string_view line, int w, std::vector<std::string>& out) const;

 private:
  // The wrap of a line wider than w whose every byte is one cell, read
  // run by run without the general wrap's segmenting: a single line of a
  // reply can be megabytes.
  void appendWrappedCells(std::string_view line, int w, std::vector<std::string>& out) const;

  std::string open_, close_;
};

}  // namespace ozmira::tui
