/*
 * Every measure here rests on linear(), which undoes the sRGB curve so that channels can be
 * weighted and summed as light.
 */
#include "text/contrast.h"

#include <algorithm>
#include <cmath>

namespace ozmira::text {

namespace {

double linear(std::uint8_t channel) {
  const double v = channel / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(Rgb c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double contrastRatio(Rgb a, Rgb b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The two ratios meet at a luminance of about 0.179, so #808080 (0.216) counts as light.
bool isLight(Rgb c) { return contrastRatio(c, Rgb{0, 0, 0}) > contrastRatio(c, Rgb{255, 255, 255}); }

}  // namespace ozmira::text
