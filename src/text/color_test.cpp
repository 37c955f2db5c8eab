/*
 * Checks how a colour gets from a hex string to the SGR parameters a terminal receives: parsing to
 * RGB, reduction to the nearest palette entry, then formatting for a colour profile. Further tests
 * cover choosing that profile from environment variables and overriding the process default.
 * Expected values are literals, so a change to a palette or to the precedence of variables shows
 * up as a named row.
 */
#include "text/color.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ozmira::text {
namespace {

TEST(ColorHex, ParsesSixDigitForms) {
  constexpr Color accent = Color::hex("#64D2FF");
  // Fails at build time if parsing stops working in constant expressions.
  static_assert(accent.isSet());
  EXPECT_EQ(accent.value(), (Rgb{100, 210, 255}));
  EXPECT_EQ(Color::hex("#64d2ff"), accent);
  EXPECT_EQ(accent.toHex(), "#64D2FF");
  // Malformed input yields an unset colour: a missing '#', five or seven digits, a non-hex digit
  // and a leading blank are all refused.
  for (const char* bad : {"", "#", "64D2FF", "#64D2F", "#64D2FF0", "#GG0000", " #64D2FF"}) {
    EXPECT_FALSE(Color::hex(bad).isSet()) << bad;
  }
  EXPECT_EQ(Color().toHex(), "");
}

TEST(ColorReduction, NearestPaletteEntries) {
  // (95,215,255) is cube levels 1, 4 and 5, so 16 + 36*1 + 6*4 + 5 = 81; #808080 is step 12 of the
  // grey ramp, 232 + 12 = 244.
  struct Case {
    const char* hex;
    int ansi256, ansi16;
  } cases[] = {
      {"#64D2FF", 81, 14},   // light blue: cube (95,215,255); bright cyan
      {"#000000", 16, 0},    {"#FFFFFF", 231, 15},
      {"#808080", 244, 8},   // grey ramp beats the cube
      {"#FF453A", 203, 9},   {"#30D158", 77, 2},
      {"#F2F2F7", 255, 15},  {"#636366", 241, 8},
      {"#1C1C1E", 234, 0},
  };
  for (const auto& c : cases) {
    const Rgb rgb = Color::hex(c.hex).value();
    EXPECT_EQ(toAnsi256(rgb), c.ansi256) << c.hex;
    EXPECT_EQ(toAnsi16(rgb), c.ansi16) << c.hex;
  }
}

TEST(ColorParameters, ByProfile) {
  const Color accent = Color::hex("#64D2FF");
  EXPECT_EQ(colorParameters(accent, ColorProfile::TrueColor, false), "38;2;100;210;255");
  EXPECT_EQ(colorParameters(accent, ColorProfile::TrueColor, true), "48;2;100;210;255");
  EXPECT_EQ(colorParameters(accent, ColorProfile::Ansi256, false), "38;5;81");
  EXPECT_EQ(colorParameters(accent, ColorProfile::Ansi256, true), "48;5;81");
  // Entry 14 is a bright colour: 90 + (14 - 8) = 96, or 100 + 6 = 106 as a background. Entry 1
  // below is 30 + 1 = 31.
  EXPECT_EQ(colorParameters(accent, ColorProfile::Ansi16, false), "96");
  EXPECT_EQ(colorParameters(accent, ColorProfile::Ansi16, true), "106");
  EXPECT_EQ(colorParameters(Color::hex("#CD0000"), ColorProfile::Ansi16, false), "31");
  EXPECT_EQ(colorParameters(accent, ColorProfile::NoColor, false), "");
  EXPECT_EQ(colorParameters(Color(), ColorProfile::TrueColor, false), "");
}

TEST(DetectColorProfile, FromTheEnvironment) {
  using Env = std::map<std::string, std::string>;
  // The rows fix the precedence: a non-empty NO_COLOR, then TERM=dumb, then a COLORTERM of
  // truecolor or 24bit, then the name in TERM.
  struct Case {
    std::string name;
    Env env;
    ColorProfile profile;
  } cases[] = {
      {"nothing set", {}, ColorProfile::NoColor},
      {"no_color wins", {{"NO_COLOR", "1"}, {"COLORTERM", "truecolor"}, {"TERM", "xterm-256color"}},
       ColorProfile::NoColor},
      {"empty no_color is ignored", {{"NO_COLOR", ""}, {"TERM", "xterm-256color"}}, ColorProfile::Ansi256},
      {"dumb terminal", {{"TERM", "dumb"}, {"COLORTERM", "truecolor"}}, ColorProfile::NoColor},
      {"colorterm truecolor", {{"COLORTERM", "truecolor"}, {"TERM", "xterm"}}, ColorProfile::TrueColor},
      {"colorterm 24bit", {{"COLORTERM", "24bit"}, {"TERM", "screen"}}, ColorProfile::TrueColor},
      {"colorterm without term", {{"COLORTERM", "truecolor"}}, ColorProfile::TrueColor},
      {"direct term", {{"TERM", "xterm-direct"}}, ColorProfile::TrueColor},
      {"256 colours", {{"TERM", "tmux-256color"}}, ColorProfile::Ansi256},
      {"other colorterm", {{"COLORTERM", "yes"}, {"TERM", "xterm-256color"}}, ColorProfile::Ansi256},
      {"plain term", {{"TERM", "xterm"}}, ColorProfile::Ansi16},
      {"linux console", {{"TERM", "linux"}}, ColorProfile::Ansi16},
      {"empty term", {{"TERM", ""}}, ColorProfile::NoColor},
  };
  for (const auto& c : cases) {
    // Stands in for the process environment. An absent name gives nullopt and an empty variable
    // gives "", which the NO_COLOR and TERM rows rely on.
    const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
      const auto it = c.env.find(std::string(name));
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(detectColorProfile(lookup), c.profile) << c.name;
  }
}

TEST(DefaultColorProfile, CanBeForced) {
  const ColorProfile before = defaultColorProfile();
  setDefaultColorProfile(ColorProfile::Ansi256);
  EXPECT_EQ(defaultColorProfile(), ColorProfile::Ansi256);
  setDefaultColorProfile(ColorProfile::NoColor);
  EXPECT_EQ(defaultColorProfile(), ColorProfile::NoColor);
  // The forced profile outlives the test, so the earlier one is put back for whatever runs next;
  // the EXPECTs above do not return early.
  setDefaultColorProfile(before);
}

}  // namespace
}  // namespace ozmira::text
