#pragma once

// Styled, sized and framed blocks of text.
//
//   const Style title = Style().foreground(Color::hex("#F2F2F7")).bold(true);
//   std::string s = Style().width(20).padding(0, 1).border(Border::rounded())
//                       .borderForeground(Color::hex("#3A3A3C")).render("hello");
//
// A Style is an immutable value: every setter returns a changed copy, so
// shared styles can be built once and refined where they are used.
//
// render() lays the text out as a block, from the inside out:
//   1. width(w): the block inside the border, padding included, is exactly w
//      cells wide; longer lines wrap at words (see wrap.h). Without a width
//      the block is as wide as its widest line.
//   2. Every line is aligned (left, centre, right) and padded with blanks to
//      the block's width, so the result is a rectangle.
//   3. height(h): the block inside the border, padding included, has at
//      least h rows; blank rows are added at the bottom.
//   4. Padding, then the border.
//   5. maxWidth(m): every line, border included, is cut to m cells.
// Colours and attributes cover the text; the background also covers the
// alignment blanks and the padding. Text that was itself rendered by another
// Style keeps this style's attributes after its own span ends (at each full
// SGR reset inside the text this style is opened again).
// Sizes of 0 or less mean "not set"; sizes and padding are capped at
// kMaxDimension so that a wild value cannot exhaust memory.

#include <string>
#include <string_view>

#include "text/color.h"

namespace ozmira::text {

inline constexpr int kMaxDimension = 4096;

enum class Align { Left, Center, Right };

// The glyphs of a box frame, with the pieces for drawing joins inside one.
// A Style keeps the views, so the glyphs must outlive it (string literals do).
struct Border {
  std::string_view top, bottom, left, right;
  std::string_view topLeft, topRight, bottomLeft, bottomRight;
  std::string_view middleLeft, middleRight, middle, middleTop, middleBottom;  // ├ ┤ ┼ ┬ ┴

  static constexpr Border rounded() {
    return {"─", "─", "│", "│", "╭", "╮", "╰", "╯", "├", "┤", "┼", "┬", "┴"};
  }
  bool operator==(const Border&) const = default;
};

class Style {
 public:
  Style foreground(Color c) const { return with([&](Style& s) { s.foreground_ = c; }); }
  Style background(Color c) const { return with([&](Style& s) { s.background_ = c; }); }
  Style bold(bool on) const { return with([&](Style& s) { s.bold_ = on; }); }
  Style italic(bool on) const { return with([&](Style& s) { s.italic_ = on; }); }
  Style underline(bool on) const { return with([&](Style& s) { s.underline_ = on; }); }
  Style strikethrough(bool on) const { return with([&](Style& s) { s.strikethrough_ = on; }); }

  Style width(int cells) const { return with([&](Style& s) { s.width_ = clampSize(cells); }); }
  Style maxWidth(int cells) const { return with([&](Style& s) { s.maxWidth_ = clampSize(cells); }); }
  Style height(int rows) const { return with([&](Style& s) { s.height_ = clampSize(rows); }); }
  Style align(Align a) const { return with([&](Style& s) { s.align_ = a; }); }

  // Like CSS: all sides; vertical and horizontal; top, right, bottom, left.
  Style padding(int all) const { return padding(all, all, all, all); }
  Style padding(int vertical, int horizontal) const { return padding(vertical, horizontal, vertical, horizontal); }
  Style padding(int top, int right, int bottom, int left) const;

  Style border(Border b) const { return with([&](Style& s) { s.border_ = b, s.hasBorder_ = true; }); }
  Style borderForeground(Color c) const { return with([&](Style& s) { s.borderForeground_ = c; }); }

  // The text laid out and styled, with colours reduced to `profile`
  // (defaultColorProfile() when not given). Lines are joined with '\n'.
  std::string render(std::string_view text) const;
  std::string render(std::string_view text, ColorProfile profile) const;

 private:
  template <typename F>
  Style with(F change) const {
    Style copy = *this;
    change(copy);
    return copy;
  }
  static int clampSize(int n) { return n < 0 ? 0 : (n > kMaxDimension ? kMaxDimension : n); }

  Color foreground_, background_, borderForeground_;
  bool bold_ = false, italic_ = false, underline_ = false, strikethrough_ = false;
  int width_ = 0, maxWidth_ = 0, height_ = 0;
  int padTop_ = 0, padRight_ = 0, padBottom_ = 0, padLeft_ = 0;
  Align align_ = Align::Left;
  Border border_{};
  bool hasBorder_ = false;
};

}  // namespace ozmira::text
