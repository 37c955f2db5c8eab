#pragma once

// The terminal's indexed colours with xterm's default values: the 16 basic
// colours (0..15) and the colour cube and grey ramp (16..255).

#include <functional>
#include <optional>
#include <string>

#include "text/color.h"
#include "text/sgr.h"

namespace ozmira::text {

// The colour an index stands for; black outside 0..255.
Rgb ansiValue(int index);

// The colour an SGR colour shows as with these values; nullopt for the
// terminal's default.
std::optional<Rgb> rgbOf(const SgrColor& color);

// The nearest of the basic colours whose index `allowed` admits; -1 when it
// admits none.
int nearestBasicColor(Rgb c, const std::function<bool(int index)>& allowed);

// SGR parameters that set basic colour 0..15 as foreground ("31", "91") or
// background ("41", "101").
std::string basicColorParameters(int index, bool background);

}  // namespace ozmira::text
