#pragma once

// What a terminal says of its own background colour.
//
// At start a program asks the terminal with backgroundQuery(): OSC 11,
// answered by most terminals with the colour (BackgroundColorMsg), and
// behind it a device-attributes request, which every terminal answers
// (DeviceAttributesMsg), in order, so a terminal that keeps quiet about its
// background is found out as soon as that second answer arrives. Where the
// environment names the background (COLORFGBG), that is known before.

#include <optional>
#include <string_view>

#include "text/color.h"

namespace ozmira::term {

// The terminal's answer to the background query.
struct BackgroundColorMsg {
  text::Rgb color;
  bool operator==(const BackgroundColorMsg&) const = default;
};

// The terminal's answer to a device-attributes request (DA1).
struct DeviceAttributesMsg {};

// OSC 11 with "?" and then DA1.
std::string_view backgroundQuery();

// An X11 colour as terminals answer OSC 11 with it: "rgb:R/G/B" with 1 to 4
// hexadecimal digits a channel ("rgb:ffff/ffff/ffff", "rgb:1c/1c/1e"), or
// "rgba:R/G/B/A" (the alpha is ignored); nullopt for anything else.
std::optional<text::Rgb> parseTerminalColor(std::string_view spec);

// The background COLORFGBG names: "fg;bg" or "fg;extra;bg", with bg a basic
// colour index 0..15 (xterm's default values); nullopt when the variable is
// unset or names no basic colour ("default").
std::optional<text::Rgb> backgroundFromEnvironment(const text::EnvLookup& env);

}  // namespace ozmira::term
