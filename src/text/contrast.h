#pragma once

// How well one colour reads on another, by the WCAG 2 definitions: the
// relative luminance of an sRGB colour and the contrast ratio of two, from
// 1:1 (the same luminance) to 21:1 (black and white).
//
//   contrastRatio(Color::hex("#636366").value(), Rgb{0, 0, 0})  // 3.5

#include "text/color.h"

namespace ozmira::text {

// 0 for black to 1 for white.
double relativeLuminance(Rgb c);

// (lighter + 0.05) / (darker + 0.05); the order of a and b does not matter.
double contrastRatio(Rgb a, Rgb b);

// Whether dark text reads better on c than light text does: black has the
// higher contrast with it than white.
bool isLight(Rgb c);

}  // namespace ozmira::text
