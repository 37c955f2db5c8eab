/*
 * Feeds SGR parameter strings to applySgr and sgrResets and compares the outcome with hand-written
 * values. One SgrAttributes value is passed through several calls in a row, so each step starts
 * from what the last one left, as a terminal would. The order of the calls within a test therefore
 * matters.
 */
#include "text/sgr.h"

#include <gtest/gtest.h>

#include <string>

namespace ozmira::text {
namespace {

TEST(ApplySgr, AttributesAndColours) {
  SgrAttributes a;
  applySgr("1;3;4;9;38;2;100;210;255;48;5;81", a);
  EXPECT_TRUE(a.bold && a.italic && a.underline && a.strikethrough);
  EXPECT_EQ(a.foreground, SgrColor::hex("#64D2FF"));
  EXPECT_EQ(a.background, SgrColor::indexed(81));

  applySgr("22;23;24;29;39;49", a);
  EXPECT_EQ(a, SgrAttributes{});

  // Basic colours are offsets: 31 - 30 is index 1, and the bright background 102 - 100 + 8 is
  // index 10.
  applySgr("31;102", a);
  EXPECT_EQ(a.foreground, SgrColor::basic(1));
  EXPECT_EQ(a.background, SgrColor::basic(10));
  applySgr("", a);
  EXPECT_EQ(a, SgrAttributes{});
}

TEST(ApplySgr, ColonForms) {
  SgrAttributes a;
  // The foreground has an empty colour-space field before its components and the background leaves
  // that field out, yet both must yield three components.
  applySgr("38:2::1:2:3;48:2:4:5:6;4:3", a);
  EXPECT_EQ(a.foreground, SgrColor::of(Color::rgb(1, 2, 3)));
  EXPECT_EQ(a.background, SgrColor::of(Color::rgb(4, 5, 6)));
  EXPECT_TRUE(a.underline);
  applySgr("4:0;38:5:200", a);
  EXPECT_FALSE(a.underline);
  EXPECT_EQ(a.foreground, SgrColor::indexed(200));
}

TEST(ApplySgr, MalformedColoursAreSkipped) {
  SgrAttributes a;
  applySgr("38;5;999;1", a);  // out of range index: colour ignored, the rest applies
  EXPECT_EQ(a.foreground, SgrColor{});
  EXPECT_TRUE(a.bold);
  applySgr("38;2;1;2", a);  // cut short at the end
  EXPECT_EQ(a.foreground, SgrColor{});
  applySgr("48", a);
  EXPECT_EQ(a.background, SgrColor{});
  applySgr("99999999999999999999;3", a);  // a huge number neither overflows nor stops the parse
  EXPECT_TRUE(a.italic);
}

// A zero resets only where it stands as a parameter of its own. In "38;2;0;0;0;0" the first three
// zeros are colour components and the fourth resets.
TEST(SgrResets, OnlyRealResets) {
  struct Case {
    std::string params;
    bool resets;
  } cases[] = {
      {"", true},           {"0", true},          {"1;0", true},       {"0;1", true},
      {"00", true},         {"1", false},         {"38;5;0", false},   {"38;2;0;0;0", false},
      {"48:5:0", false},    {"38;2;0;0;0;0", true}, {"22", false},
  };
  for (const auto& c : cases) EXPECT_EQ(sgrResets(c.params), c.resets) << c.params;
}

TEST(SgrColor, Printable) {
  EXPECT_EQ(SgrColor{}.toString(), "default");
  EXPECT_EQ(SgrColor::basic(14).toString(), "basic 14");
  EXPECT_EQ(SgrColor::indexed(81).toString(), "indexed 81");
  EXPECT_EQ(SgrColor::hex("#64D2FF").toString(), "#64D2FF");
}

}  // namespace
}  // namespace ozmira::text
