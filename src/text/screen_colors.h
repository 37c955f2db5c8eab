#pragma once

// Fitting the colours of rendered lines to the terminal that shows them.
//
// A program's views are drawn for a dark ground: light text on the
// terminal's own background. ScreenColors rewrites the colours of each line
// for the terminal at hand:
//   - where the terminal's background is light, the ground is painted: every
//     cell without a background of its own gets the ground's, and text
//     without a colour of its own the ground's text colour, so the colours
//     keep the contrast they were chosen for;
//   - on a 16-colour terminal the colours are reduced here, where the colour
//     behind each character is known: a background that would fall onto the
//     colour of the ground becomes bright black (so a selection still shows),
//     and text that would read at less than 3:1 on its background takes the
//     nearest basic colour that reads at least that well, a grey for a grey;
//     bold text of one of the eight basic colours, which many terminals draw
//     in its bright form, stays bold only where that form reads too.
// On a dark or unknown background with 256 or 24-bit colours, and on a
// terminal without colours, lines are shown as they were rendered.
//
//   ScreenColors colors(ColorProfile::Ansi16, ground, terminalBackground);
//   setDefaultColorProfile(colors.renderProfile());
//   if (colors.adapts()) frame = colors.adapt(frame);

#include <optional>
#include <string>
#include <string_view>

#include "text/color.h"
#include "text/sgr.h"

namespace ozmira::text {

// The colours a program's views are drawn on.
struct Ground {
  Color background;  // painted where the terminal's own is light; unset: never painted
  Color foreground;  // given there to text without a colour of its own
  bool operator==(const Ground&) const = default;
};

class ScreenColors {
 public:
  // Lines shown as they were rendered.
  ScreenColors() = default;
  // For a terminal of `profile` whose own background is `terminalBackground`
  // (nullopt: not known, taken as dark).
  ScreenColors(ColorProfile profile, Ground ground, std::optional<Rgb> terminalBackground);

  // The profile to render lines in: 24-bit where the colours are reduced
  // here, else the terminal's.
  ColorProfile renderProfile() const;
  // Whether adapt changes anything.
  bool adapts() const { return paints_ || profile_ == ColorProfile::Ansi16; }
  // Whether the ground is painted.
  bool paints() const { return paints_; }
  // The SGR sequence that gives erased cells the painted ground; empty when
  // the ground is not painted.
  const std::string& groundSgr() const { return groundSgr_; }

  // Text of lines separated by '\n' with its colours fitted. Each line is
  // taken to start with no attributes set, as a renderer that resets every
  // row draws it; escape sequences other than SGR stay as they are.
  std::string adapt(std::string_view text) const;

 private:
  // The SGR sequence that sets these attributes on this terminal, from a
  // full reset.
  std::string sgrFor(const SgrAttributes& attributes) const;
  // The parameters of a colour (foreground or background) on a 24-bit or
  // 256-colour terminal.
  std::string directParameters(const SgrColor& color, bool background) const;
  // The basic colour a cell's background shows as; -1 for the terminal's own.
  int basicBackground(const SgrColor& color) const;
  // The basic colour of text standing on `behind`; -1 for the terminal's own.
  int basicForeground(const SgrColor& color, Rgb behind) const;

  ColorProfile profile_ = ColorProfile::TrueColor;
  Ground ground_;
  bool paints_ = false;
  Rgb unpainted_{};        // the colour behind a cell without a background when not painted
  int groundBasic_ = 0;    // the basic colour behind a cell without a background
  std::string groundSgr_;
};

}  // namespace ozmira::text
