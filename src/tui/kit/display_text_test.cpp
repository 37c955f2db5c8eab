#include "tui/kit/display_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "base/format.h"
#include "text/utf8.h"
#include "text/width.h"

namespace ozmira::tui {
namespace {

struct SanitizeCase {
  std::string name, input, want;
};

class SanitizeDisplayText : public testing::TestWithParam<SanitizeCase> {};

TEST_P(SanitizeDisplayText, Cleans) { EXPECT_EQ(sanitizeDisplayText(GetParam().input), GetParam().want); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SanitizeDisplayText,
    testing::Values(
        SanitizeCase{"Empty", "", ""},
        SanitizeCase{"LineBreaks", "a\r\nb\rc", "a\nb\nc"},
        SanitizeCase{"CrBeforeCrLf", "a\r\r\nb", "a\n\nb"},
        SanitizeCase{"TabAndLineFeedSurvive", "a\tb\nc", "a\tb\nc"},
        SanitizeCase{"C0AndDelDropped", std::string("a\x01\x07\x08\x0b\x0c\x7f") + std::string(1, '\0') + "b", "ab"},
        SanitizeCase{"ColourSequence", "\x1b[31mred\x1b[0m", "red"},
        SanitizeCase{"TitleSequence", "\x1b]0;pwned\x07title", "title"},
        SanitizeCase{"CursorAndClear", "\x1b[2J\x1b[Hx\x1b" "7y", "xy"},
        SanitizeCase{"LoneEscape", "a\x1b", "a"},
        // C1 controls: U+009B is a one-character CSI, U+0085 NEL, U+009D OSC;
        // a sequence goes whole, as its 7-bit form does.
        SanitizeCase{"C1Controls", "a\u009b31mb\u0085c\u009d0;x\u009cd", "abcd"},
        SanitizeCase{"C1CsiWithParameters", "a\u009b1;38;5;196mb\u009b?25lc", "abc"},
        SanitizeCase{"C1CsiInterrupted", "a\u009b31\nb", "a\nb"},
        SanitizeCase{"C1OscEndedByBel", "a\u009d0;pwned\u0007b", "ab"},
        SanitizeCase{"C1OscEndedBy7BitSt", "a\u009d0;pwned\x1b\\b", "ab"},
        SanitizeCase{"7BitOscEndedByC1St", "a\x1b]0;pwned\u009cb", "ab"},
        SanitizeCase{"C1Strings", "a\u0090q\u009cb\u0098s\u009cc\u009ep\u009cd\u009fz\u009ce", "abcde"},
        SanitizeCase{"C1StringUnterminated", "a\u009d0;rest", "a"},
        SanitizeCase{"TruncatedUtf8", "a\xe2\x82" "b\xf0\x9f\x98", "a\uFFFDb\uFFFD"},
        SanitizeCase{"JustAboveC1", "\u00a0\u00e9", "\u00a0\u00e9"},
        SanitizeCase{"InvalidUtf8", "a\xff" "b\xc3", "a\uFFFDb\uFFFD"},
        SanitizeCase{"RawC1Byte", "a\x9b" "b", "a\uFFFDb"},
        SanitizeCase{"WideAndCombining", "日本e\u0301", "日本e\u0301"},
        // Embeddings, overrides and isolates, each range at both ends.
        SanitizeCase{"BidiControls", "a\u202Ab\u202Ec\u2066d\u2069e\u202Df", "abcdef"},
        SanitizeCase{"NextToBidiControls", "\u2029\u202F\u2065\u206A", "\u2029\u202F\u2065\u206A"},
        SanitizeCase{"RightToLeftScripts", "שלום مرحبا", "שלום مرحبا"},
        // Removing a control must not bring an escape sequence together,
        // nor removing a sequence a character or another sequence.
        SanitizeCase{"EscapeSplitByControl", "\x1b\x01[31mx", "[31mx"},
        SanitizeCase{"CharacterSplitByEscape", "\xc3\x1b[m\xa9", "\uFFFD\uFFFD"},
        SanitizeCase{"C1SplitByEscape", "\xc2\x1b[m\x9b" "31m", "\uFFFD\uFFFD" "31m"}),
    [](const auto& info) { return info.param.name; });

// Random texts made of the bytes that escapes, C1 controls and UTF-8 are
// built of: what comes out holds no ESC, no C1 control and no invalid
// UTF-8, so it is drawn as it stands and sanitising it again changes
// nothing.
TEST(SanitizeDisplayTextProperty, NothingThatDrivesTheTerminalComesOut) {
  const std::string alphabet[] = {"\x1b", "[", "]", "P", "\\", "\x07", "3", ";", "m", "x", "\n", "\r",
                                  "\xc2", "\x9b", "\x9c", "\x9d", "\x90", "\x85", "\xe2", "\x82", "\xac", "é"};
  std::mt19937 random(7);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (int i = static_cast<int>(random() % 24); i > 0; --i) text += alphabet[random() % std::size(alphabet)];
    const std::string safe = sanitizeDisplayText(text);
    for (size_t pos = 0; pos < safe.size();) {
      const text::Decoded d = text::decodeUtf8(safe, pos);
      const bool drawn = d.codePoint == '\n' || d.codePoint == '\t' || (d.codePoint >= 0x20 && d.codePoint != 0x7F &&
                                                                       (d.codePoint < 0x80 || d.codePoint > 0x9F));
      ASSERT_TRUE(drawn) << "from " << testing::PrintToString(text);
      // A U+FFFD that was there or stands for invalid bytes, never bytes.
      ASSERT_TRUE(d.codePoint != text::kReplacementCharacter || safe.compare(pos, 3, "\uFFFD") == 0);
      pos += static_cast<size_t>(d.length);
    }
    ASSERT_EQ(sanitizeDisplayText(safe), safe) << "from " << testing::PrintToString(text);
  }
}

// Runs of plain bytes are tested 64 and 16 at a time: each byte, at each
// place of such a run, is kept, dropped or replaced as it is alone, and
// the run is told clean only when it is kept. (ESC and CR start sequences
// and line breaks of their own.)
TEST(SanitizeDisplayTextProperty, EachByteIsKeptOrDroppedWhereverItStandsInARun) {
  constexpr size_t kRun = 150;
  for (int b = 0; b < 0x100; ++b) {
    if (b == 0x1b || b == '\r') continue;
    const char c = static_cast<char>(b);
    const bool kept = (b >= 0x20 && b < 0x7F) || c == '\t' || c == '\n';
    for (size_t pos = 0; pos < kRun; ++pos) {
      std::string text(kRun, 'a');
      text[pos] = c;
      // A byte from 0x80 up alone is no character: it stands for one.
      const std::string want =
          kept ? text : b >= 0x80 ? std::string(text).replace(pos, 1, "\uFFFD") : std::string(kRun - 1, 'a');
      ASSERT_EQ(sanitizeDisplayText(text), want) << "byte " << b << " at " << pos;
      ASSERT_EQ(displayTextIsClean(text), kept) << "byte " << b << " at " << pos;
      if (b >= 0x80) continue;
      // Vertical spaces are blanks in a label.
      const bool vertical = c == '\n' || c == '\v' || c == '\f';
      const std::string label = vertical ? std::string(text).replace(pos, 1, " ") : want;
      ASSERT_EQ(sanitizeLabelText(text), label) << "byte " << b << " at " << pos;
    }
  }
}

struct LabelCase {
  std::string name, input, want;
};

class SanitizeLabelText : public testing::TestWithParam<LabelCase> {};

TEST_P(SanitizeLabelText, OneRow) { EXPECT_EQ(sanitizeLabelText(GetParam().input), GetParam().want); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SanitizeLabelText,
    testing::Values(LabelCase{"Empty", "", ""},
                    LabelCase{"EveryBreakIsOneBlank", "a\nb\rc\r\nd\ve\ff\u0085g\u2028h\u2029i", "a b c d e f g h i"},
                    LabelCase{"RunsStayRuns", "a\n\n\r\n b", "a    b"},
                    LabelCase{"TabKept", "a\tb", "a\tb"},
                    LabelCase{"StillSanitised", "\x1b]0;x\x07" "a\x1b[2J\x01" "b", "ab"},
                    // A line feed inside an escape sequence ends it, as in every text.
                    LabelCase{"BreakInsideAnEscape", "\x1b[3\n1mx", " 1mx"}),
    [](const auto& info) { return info.param.name; });

TEST(LabelBounds, ALabelLongerThanAnyScreenIsCut) {
  const std::string huge(1 << 20, 'x');
  EXPECT_EQ(sanitizeLabelText(huge), std::string(kLabelCells, 'x'));
  const std::string wide = [] {
    std::string s;
    for (int i = 0; i < 3000; ++i) s += "日";
    return s;
  }();
  const std::string cut = sanitizeLabelText(wide);
  EXPECT_EQ(text::stringWidth(cut), kLabelCells);
  EXPECT_EQ(wide.rfind(cut, 0), 0u);
}

TEST(LabelBounds, TheByteBoundNeverSplitsACharacter) {
  // Marks of two bytes and no cells: the bound falls inside one of them.
  std::string marked = "a";
  for (int i = 0; i < 3000; ++i) marked += "\u0301";
  std::string whole = "a";
  for (size_t i = 0; i < (kLabelBytes - 1) / 2; ++i) whole += "\u0301";
  EXPECT_EQ(sanitizeLabelText(marked), whole);
}

TEST(ExpandTabs, EveryTabBecomesFourBlanks) {
  EXPECT_EQ(expandTabs("\ta\t\tb"), "    a        b");
  EXPECT_EQ(expandTabs("none"), "none");
}

// Random texts of plain runs (long enough to be tested sixteen bytes at a
// time) among escapes, controls, line breaks and characters valid and not:
// a text is clean exactly when sanitising gives it back.
TEST(DisplayTextIsClean, AgreesWithTheSanitisedText) {
  const std::string alphabet[] = {"plain text run ", "\t", "\n", "\r", "\x1b", "[31m", "\x07", "\x01", "\x7f",
                                  "\u00a0", "\u2028", "\xc2", "\x9b", "\u0085", "\u202a", "\xff", "é", "\uFFFD",
                                  "日本", "\xef\xbf", "\xe2\x82"};
  std::mt19937 random(5);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (int i = static_cast<int>(random() % 10); i > 0; --i) text += alphabet[random() % std::size(alphabet)];
    ASSERT_EQ(displayTextIsClean(text), sanitizeDisplayText(text) == text) << testing::PrintToString(text);
  }
}

// Random texts of blanks, line breaks, escapes, controls and a few
// printable characters: the quick answer is the one sanitising gives.
TEST(BlankDisplayText, AgreesWithTheSanitisedText) {
  const std::string alphabet[] = {" ", "\t", "\n", "\r", "\x1b", "[", "]", "m", "x", "\x07", "\x01",
                                  "\u00a0", "\u2028", "\xc2", "\x9b", "\x85", "\u202a", "\xff", "é"};
  std::mt19937 random(11);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (int i = static_cast<int>(random() % 12); i > 0; --i) text += alphabet[random() % std::size(alphabet)];
    ASSERT_EQ(blankDisplayText(text), base::trimSpace(sanitizeDisplayText(text)).empty())
        << testing::PrintToString(text);
  }
  EXPECT_TRUE(blankDisplayText(""));
  EXPECT_TRUE(blankDisplayText(" \x1b[31m\r\n"));
  EXPECT_FALSE(blankDisplayText("\n\t x\x1b"));
  // What follows ESC belongs to its sequence.
  EXPECT_TRUE(blankDisplayText("\x1b[m"));
}

struct ClipCase {
  std::string name, input;
  int width;
  std::string want;
};

class Clip : public testing::TestWithParam<ClipCase> {};

TEST_P(Clip, Fits) { EXPECT_EQ(clip(GetParam().input, GetParam().width), GetParam().want); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Clip,
    testing::Values(ClipCase{"CutWithTail", "hello world", 8, "hello..."},
                    ClipCase{"NoTailAtThree", "hello world", 3, "hel"},
                    ClipCase{"NoTailAtOne", "hello", 1, "h"},
                    ClipCase{"Zero", "hello", 0, ""},
                    ClipCase{"Negative", "hello", -2, ""},
                    ClipCase{"FitsWhole", "hello", 5, "hello"},
                    ClipCase{"WideCharacters", "日本語日本", 6, "日..."},
                    ClipCase{"SanitisesEvenWhenFitting", "a\x1b[1mb\x07", 10, "ab"},
                    ClipCase{"EscapesDoNotCount", "\x1b[31mabcdef", 6, "abcdef"},
                    ClipCase{"TabsExpandedBeforeMeasuring", "\tab", 6, "    ab"},
                    ClipCase{"ExpandedTabIsCut", "a\tbcdef", 6, "a  ..."}),
    [](const auto& info) { return info.param.name; });

TEST_P(Clip, TheSameForTheSanitisedText) {
  EXPECT_EQ(clipSanitized(sanitizeDisplayText(GetParam().input), GetParam().width), GetParam().want);
}

}  // namespace
}  // namespace ozmira::tui
