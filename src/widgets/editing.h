#pragma once

// What the text widgets share: text held as grapheme clusters (so the
// cursor never lands inside one), cleaning what is typed or pasted, and
// word motion.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ozmira::widgets {

// One grapheme cluster and the cells it takes.
struct Glyph {
  std::string bytes;
  int width = 0;
  bool operator==(const Glyph&) const = default;
};

using GlyphLine = std::vector<Glyph>;

// text (one line, no escapes) split into clusters.
GlyphLine toGlyphs(std::string_view text);

// The bytes of glyphs [from, to).
std::string joinGlyphs(const GlyphLine& line, std::size_t from = 0, std::size_t to = std::string::npos);

int widthOf(const GlyphLine& line, std::size_t from, std::size_t to);

bool isSpace(const Glyph& glyph);

// Typed or pasted text made fit to hold: escape sequences and control
// characters dropped, a tab made four blanks; CR LF and lone CR become LF,
// and line feeds are kept only when `multiline`.
std::string cleanInput(std::string_view text, bool multiline);

// Inserts text (one line) at pos and returns the position after it. The
// line is split into clusters again, so a combining mark typed after a
// letter joins it.
std::size_t insertText(GlyphLine& line, std::size_t pos, std::string_view text);

// The first cluster boundary at or past byte offset `bytes` of the line's text.
std::size_t indexAtByte(const GlyphLine& line, std::size_t bytes);

// Word motion over a line: the start of the word before pos, and the end of
// the word after pos (blanks between words are skipped).
std::size_t wordStartBefore(const GlyphLine& line, std::size_t pos);
std::size_t wordEndAfter(const GlyphLine& line, std::size_t pos);

}  // namespace ozmira::widgets
