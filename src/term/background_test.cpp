/*
 * Runs both colour parsers over accepted and refused texts, with a lambda in place of the real
 * environment.
 */
#include "term/background.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ozmira::term {
namespace {

// A shade written with two or four digits must agree: 1c and 1c1c both give 28. The digit count
// sets the scale, so 8 gives 136 but 80 gives 128.
TEST(TerminalColor, TheFormsTerminalsAnswerWith) {
  struct Case {
    const char* spec;
    std::optional<text::Rgb> color;
  } cases[] = {
      {"rgb:ffff/ffff/ffff", text::Rgb{255, 255, 255}},
      {"rgb:1c1c/1c1c/1e1e", text::Rgb{28, 28, 30}},
      {"rgb:1c/1c/1e", text::Rgb{28, 28, 30}},
      {"rgb:FF/80/00", text::Rgb{255, 128, 0}},
      {"rgb:f/8/0", text::Rgb{255, 136, 0}},
      {"rgb:fff/000/800", text::Rgb{255, 0, 128}},
      {"rgba:0000/0000/0000/c000", text::Rgb{0, 0, 0}},
      {"", std::nullopt},
      {"?", std::nullopt},
      {"#ffffff", std::nullopt},
      {"rgb:ffff/ffff", std::nullopt},
      {"rgb:ffff/ffff/ffff/ffff", std::nullopt},
      {"rgb:fffff/0/0", std::nullopt},
      {"rgb:ff//00", std::nullopt},
      {"rgb:gg/00/00", std::nullopt},
      {"rgba:00/00/00", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseTerminalColor(c.spec), c.color) << c.spec;
}

TEST(TerminalColor, BackgroundFromColorFgBg) {
  const auto from = [](std::optional<std::string> value) {
    // Answers for COLORFGBG alone; a lookup of another name would find it unset.
    return backgroundFromEnvironment([&](std::string_view name) -> std::optional<std::string> {
      return name == "COLORFGBG" ? value : std::nullopt;
    });
  };
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(from("0;15"), (text::Rgb{255, 255, 255}));
  EXPECT_EQ(from("0;7"), (text::Rgb{229, 229, 229}));
  EXPECT_EQ(from("15;0"), (text::Rgb{0, 0, 0}));
  EXPECT_EQ(from("0;default;15"), (text::Rgb{255, 255, 255}));
  // In turn: no number at the end, no semicolon, empty, above 15, below 0, and a trailing
  // character.
  for (const char* unreadable : {"15;default", "15", "", "0;16", "0;-1", "0;1x"}) {
    EXPECT_EQ(from(unreadable), std::nullopt) << unreadable;
  }
  EXPECT_EQ(from(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace ozmira::term
