#pragma once

// The frame every panel is drawn in, and where it sits on the screen.
//
// A panel of rectangle (left, top, width, height), borders included:
//   row 0 border, 1 blank, 2 title, 3 subtitle, 4 blank,
//   rows 5 .. height-4 body (max(height-8, 1) rows),
//   height-3 footer, height-2 blank, height-1 border;
//   columns: border, two blanks, content of width-6 cells from left+3,
//   two blanks, border.
// So a click at (column, row) is at (column-left-3, row-top-5) in the body.

#include <string>
#include <string_view>

namespace ozmira::tui {

// A panel's rectangle in screen cells (row 0 is the top line).
struct modalRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool operator==(const modalRect&) const = default;
};

// The default panel rectangle for a screen of the given size:
// width clamp(W-18, 66, 116) from 72 columns on, else max(W-4, 34);
// height min(max(H-10, 18), H-4); centred.
modalRect modalGeometryFor(int screenWidth, int screenHeight);

// A rectangle of the given size centred on the screen the way renderModal
// centres its frame: left max((W-width)/2, 0), top max((H-height)/2, 0).
// Panels with a smaller frame lower the default size and centre it again
// with this.
modalRect centredModalRect(int screenWidth, int screenHeight, int width, int height);

// The frame renderModal drew for `rect` on `screen` (the whole screen it
// gave): the rectangle's columns, from the row of the top border at its
// left edge down to the bottom border's, or to the screen's end when the
// frame runs past it. The rectangle itself when no frame starts there.
// Clicks are measured from this, so they land on the row drawn, whatever
// made the body taller.
modalRect drawnModalFrame(std::string_view screen, const modalRect& rect);

// The whole screen: the panel frame for `rect`'s width and height (title
// bold in colorText, subtitle muted, body padded to the content width and at
// least max(height-8, 1) rows, footer cut to width-7 cells and dim, rounded
// border in colorBorder), centred on blanks of the screen's size. A body
// taller than its area makes the frame taller; a title or body line wider
// than the content area wraps. For rectangles built by the functions above
// the frame lands exactly on rect.left and rect.top.
std::string renderModal(int screenWidth, int screenHeight, const modalRect& rect, std::string_view title,
                        std::string_view subtitle, std::string_view body, std::string_view footer);

// `screen` with the subtitle row of the frame drawn for `rect` (found as
// drawnModalFrame finds it) showing `notice` instead: sanitised onto one
// row and cut to the content width; a failure in colorRed after "✗ ", any
// other text in the subtitle's own mutedStyle. The border and the rest of
// the screen stay as they were.
std::string withSubtitleNotice(std::string_view screen, const modalRect& rect, std::string_view notice,
                               bool failure);

// max(height, 1) lines of " │ " in dimStyle: the rule between panel columns.
std::string verticalDivider(int height);

}  // namespace ozmira::tui
