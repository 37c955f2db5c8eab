#pragma once

// Colours and colour profiles.
//
//   constexpr Color accent = Color::hex("#64D2FF");
//   setDefaultColorProfile(ColorProfile::Ansi256);   // e.g. in a test
//
// A Color is a 24-bit value or "no colour". What reaches the terminal is the
// colour reduced to a ColorProfile: exact 24-bit, the nearest of the 256
// indexed colours, the nearest of the 16 basic ones, or nothing at all.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ozmira::text {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

class Color {
 public:
  constexpr Color() = default;  // no colour
  static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Color(Rgb{r, g, b}); }
  // "#RRGGBB" in either letter case; anything else is no colour.
  static constexpr Color hex(std::string_view s);

  constexpr bool isSet() const { return set_; }
  constexpr Rgb value() const { return value_; }
  // "#64D2FF", or the empty text for no colour.
  std::string toHex() const;
  bool operator==(const Color&) const = default;

 private:
  constexpr explicit Color(Rgb value) : value_(value), set_(true) {}
  Rgb value_{};
  bool set_ = false;
};

enum class ColorProfile {
  TrueColor,  // 24-bit
  Ansi256,    // the xterm 256-colour palette
  Ansi16,     // the 8 basic colours and their bright forms
  NoColor,    // colours dropped; attributes such as bold still apply
};

// Nearest palette entry: 16..255 of the 256-colour palette (colour cube or
// grey ramp), and 0..15 of the basic colours (xterm's default values).
int toAnsi256(Rgb c);
int toAnsi16(Rgb c);

// SGR parameters that set `color` as foreground or background under
// `profile` ("38;2;100;210;255", "38;5;81", "96"); empty when nothing is to be
// sent (no colour, or the NoColor profile).
std::string colorParameters(Color color, ColorProfile profile, bool background);

// Reads one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The profile a terminal described by this environment supports, by the
// first rule that applies:
//   NO_COLOR set and not empty, or TERM "dumb"            -> NoColor
//   COLORTERM "truecolor" or "24bit"                      -> TrueColor
//   TERM unset or empty                                   -> NoColor
//   TERM ending in "-direct" or containing "truecolor"    -> TrueColor
//   TERM containing "256color"                            -> Ansi256
//   any other TERM                                        -> Ansi16
ColorProfile detectColorProfile(const EnvLookup& env);

// The profile Style::render uses when given none: detected from the process
// environment on first use unless forced with setDefaultColorProfile.
// Both are safe to call from any thread.
ColorProfile defaultColorProfile();
void setDefaultColorProfile(ColorProfile profile);

constexpr Color Color::hex(std::string_view s) {
  if (s.size() != 7 || s[0] != '#') return Color();
  std::uint8_t channels[3] = {};
  for (int i = 0; i < 6; ++i) {
    const char c = s[1 + i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return Color();
    }
    channels[i / 2] = static_cast<std::uint8_t>(channels[i / 2] * 16 + digit);
  }
  return rgb(channels[0], channels[1], channels[2]);
}

}  // namespace ozmira::text
