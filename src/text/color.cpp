/*
 * Reduces 24-bit colours to what a terminal can show and writes them as SGR parameters.
 * colorParameters() chooses the form by profile and finds palette entries by squared RGB distance;
 * ansiValue() goes the other way, from index to colour. The process-wide profile lives in one
 * atomic, which the first defaultColorProfile() fills from the environment and
 * setDefaultColorProfile() may overwrite at any time.
 */
#include "text/color.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>

#include "text/basic_colors.h"
#include "text/environment.h"

namespace ozmira::text {

namespace {

// Squared, which orders colours as the true distance would; the largest value, 3 * 255 * 255, fits
// an int easily.
int distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// Gives the position 0..5, not the level. A tie keeps the lower one: 115 is 20 away from both 95
// and 135 and gives 1.
int nearestCubeLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  }
  return best;
}

// Needs an index in 16..255. The cube counts in base 6 with red highest: 81 is 65 past the start,
// digits 1, 4 and 5, so {95, 215, 255}.
Rgb ansi256Value(int index) {
  if (index >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  const int i = index - 16;
  return {static_cast<std::uint8_t>(kCubeLevels[i / 36]), static_cast<std::uint8_t>(kCubeLevels[i / 6 % 6]),
          static_cast<std::uint8_t>(kCubeLevels[i % 6])};
}

constexpr std::array<Rgb, 16> kAnsi16 = {{
    {0, 0, 0},       {205, 0, 0},     {0, 205, 0},     {205, 205, 0},
    {0, 0, 238},     {205, 0, 205},   {0, 205, 205},   {229, 229, 229},
    {127, 127, 127}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
    {92, 92, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Lies outside the values of ColorProfile, which start at 0.
constexpr int kUndetected = -1;
std::atomic<int> forcedOrDetected{kUndetected};

}  // namespace

std::string Color::toHex() const {
  return set_ ? fmt::format("#{:02X}{:02X}{:02X}", value_.r, value_.g, value_.b) : std::string();
}

int toAnsi256(Rgb c) {
  // {100, 210, 255} is nearest to levels 1, 4 and 5: 16 + 36 + 24 + 5 = 81.
  const int cube = 16 + 36 * nearestCubeLevel(c.r) + 6 * nearestCubeLevel(c.g) + nearestCubeLevel(c.b);
  const int average = (c.r + c.g + c.b) / 3;
  // The greys are 8, 18, ... 238, and the 5 rounds to the nearest: an average of 128 gives step
  // 12, which is 128 exactly. White would give step 25, hence the clamp.
  const int grey = 232 + std::clamp((average - 8 + 5) / 10, 0, 23);
  // A tie goes to the cube.
  return distance(c, ansi256Value(grey)) < distance(c, ansi256Value(cube)) ? grey : cube;
}

Rgb ansiValue(int index) {
  if (index < 0 || index > 255) return {};
  return index < 16 ? kAnsi16[static_cast<std::size_t>(index)] : ansi256Value(index);
}

std::optional<Rgb> rgbOf(const SgrColor& color) {
  switch (color.kind) {
    case SgrColor::Kind::Default:
      return std::nullopt;
    case SgrColor::Kind::Basic:
    case SgrColor::Kind::Indexed:
      return ansiValue(color.index);
    case SgrColor::Kind::Rgb:
      return color.rgb;
  }
  return std::nullopt;
}

// Admits every index, so the result is never -1.
int toAnsi16(Rgb c) {
  return nearestBasicColor(c, [](int) { return true; });
}

int nearestBasicColor(Rgb c, const std::function<bool(int index)>& allowed) {
  int best = -1;
  for (int i = 0; i < 16; ++i) {
    if (!allowed(i)) continue;
    // The test for best < 0 comes first, as there is no entry to compare with yet. Equal distances
    // keep the lower index.
    if (best < 0 || distance(c, kAnsi16[i]) < distance(c, kAnsi16[best])) best = i;
  }
  return best;
}

std::string basicColorParameters(int index, bool background) {
  // The bright colours have a range of their own: 9 as foreground is 90 + 1, and 1 as background
  // is 40 + 1.
  const int base = index < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
  return fmt::format("{}", base + index % 8);
}

std::string colorParameters(Color color, ColorProfile profile, bool background) {
  if (!color.isSet()) return {};
  const Rgb c = color.value();
  switch (profile) {
    case ColorProfile::TrueColor:
      return fmt::format("{};2;{};{};{}", background ? 48 : 38, c.r, c.g, c.b);
    case ColorProfile::Ansi256:
      return fmt::format("{};5;{}", background ? 48 : 38, toAnsi256(c));
    case ColorProfile::Ansi16:
      return basicColorParameters(toAnsi16(c), background);
    case ColorProfile::NoColor:
      break;
  }
  return {};
}

ColorProfile detectColorProfile(const EnvLookup& env) {
  const std::string noColor = env("NO_COLOR").value_or("");
  const std::optional<std::string> term = env("TERM");
  if (!noColor.empty()) return ColorProfile::NoColor;
  if (term == "dumb") return ColorProfile::NoColor;
  // Asked before TERM is found missing, so COLORTERM alone is enough for 24-bit colour.
  const std::string colorTerm = env("COLORTERM").value_or("");
  if (colorTerm == "truecolor" || colorTerm == "24bit") return ColorProfile::TrueColor;
  // Also guards the uses of *term below.
  if (!term || term->empty()) return ColorProfile::NoColor;
  if (term->ends_with("-direct") || contains(*term, "truecolor")) return ColorProfile::TrueColor;
  if (contains(*term, "256color")) return ColorProfile::Ansi256;
  return ColorProfile::Ansi16;
}

ColorProfile defaultColorProfile() {
  int profile = forcedOrDetected.load();
  if (profile == kUndetected) {
    const auto detected = static_cast<int>(detectColorProfile(processEnvironment));
    // A profile forced meanwhile wins over the detected one.
    forcedOrDetected.compare_exchange_strong(profile, detected);
    // Read again because a successful exchange leaves `profile` at kUndetected. Threads that
    // detect at the same time thus all return what was stored.
    profile = forcedOrDetected.load();
  }
  return static_cast<ColorProfile>(profile);
}

void setDefaultColorProfile(ColorProfile profile) { forcedOrDetected.store(static_cast<int>(profile)); }

}  // namespace ozmira::text
