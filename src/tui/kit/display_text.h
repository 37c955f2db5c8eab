#pragma once

// Making outside text safe to draw, and cutting it to a number of cells.
//
// Text that comes from the runtime, files or the clipboard may hold escape
// sequences and control characters that would drive the terminal. Every such
// text passes through sanitizeDisplayText (directly or through clip) before
// it is measured or drawn.

#include <cstddef>
#include <string>
#include <string_view>

namespace ozmira::tui {

// Blanks a tab stands for on screen (the timeline's code blocks use the same).
inline constexpr int kTabCells = 4;

// CR LF and then every lone CR become LF; escape sequences are removed
// whole, those that start with a C1 control (U+009B CSI, U+009D OSC, ...)
// as those that start with ESC; every character is dropped but line feed,
// tab and the printable ones (not the C0 controls, DEL or the C1 controls
// U+0080..U+009F, which some terminals obey like escape sequences, nor the
// bidirectional controls U+202A..U+202E and U+2066..U+2069). Invalid UTF-8
// becomes U+FFFD, one for each maximal invalid subpart.
// Tabs are kept: the text may still be copied or stored as it was.
std::string sanitizeDisplayText(std::string_view text);
// Whether sanitizeDisplayText gives `text` back as it is, found without
// copying it.
bool displayTextIsClean(std::string_view text);
// displayTextIsClean's walk from byte `from`, where a character starts, to
// at least `until`: where it stopped (a character's start at or past
// `until`), or npos at the first byte sanitising would change. A long text
// is so told clean a stretch at a time, each while it is in the cache.
std::size_t displayTextCleanUntil(std::string_view text, std::size_t from, std::size_t until);

// A label is read to at most kLabelBytes bytes and cut to kLabelCells
// cells, wider than any screen: a label of megabytes costs no more to
// measure, fit and scroll than one that fills a row. A marquee scrolling a
// longer label loops after its first kLabelCells cells.
inline constexpr int kLabelCells = 512;
inline constexpr size_t kLabelBytes = 4 * kLabelCells;

// sanitizeDisplayText for a text drawn on one row (a title, a name, a
// label): every line break and other vertical white space (CR, LF, CR LF,
// VT, FF, NEL, U+2028, U+2029) becomes one blank, so the text can never
// take a second row; cut to the label bounds above.
std::string sanitizeLabelText(std::string_view text);

// Every tab replaced by kTabCells blanks. A raw tab measures 0 cells but
// moves the terminal's cursor, so text is expanded where it is measured for
// drawing.
std::string expandTabs(std::string_view text);

// Whether sanitizeDisplayText(text) is blank (trimSpace leaves nothing).
// Text that starts, after blanks and line breaks, with a printable ASCII
// character is known not to be without sanitising the rest of it.
bool blankDisplayText(std::string_view text);

// The text sanitised, tabs expanded, and cut to `width` cells: whole when it
// fits, else cut with the tail "..." when width > 3 and without a tail when
// width <= 3. Empty for width <= 0.
std::string clip(std::string_view text, int width);
// clip for a text sanitizeDisplayText already gave, which it would give
// back unchanged: not sanitised again.
std::string clipSanitized(std::string_view safe, int width);

}  // namespace ozmira::tui
