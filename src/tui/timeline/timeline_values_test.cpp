/*
 * Checks the timeline value readers against tables of inputs and exact expected strings or
 * numbers. Most cases sit on a boundary: where exponent form starts, where integers clamp, where a
 * text is folded. Clock tests run under a fixture that fixes the process time zone and puts it
 * back, since the expected hours depend on it. The blank check is compared with the full display
 * text instead of a fixed answer, so the two cannot drift apart unnoticed.
 */
#include "tui/timeline/timeline_values.h"

#include <cstdlib>
#include <ctime>
#include <limits>

#include <gtest/gtest.h>

#include "base/format.h"
#include "tui/kit/display_text.h"
#include "tui/timeline/timeline_test_support.h"

namespace ozmira::tui {
namespace {

using namespace timeline_testing;
using base::json::Value;

// The pairs 123456 and 1e6, and 0.0001 and 0.00001, stand on either side of the switch to exponent
// form. The object is given as b, a and must come out sorted by key.
TEST(AnyText, DefaultForms) {
  struct Case {
    Value value;
    std::string text;
  };
  for (const Case& c : {
           Case{nullptr, ""},
           Case{"  padded  ", "padded"},
           Case{true, "true"},
           Case{3.0, "3"},
           Case{2.5, "2.5"},
           Case{1e6, "1e+06"},
           Case{123456.0, "123456"},
           Case{0.0001, "0.0001"},
           Case{0.00001, "1e-05"},
           Case{Value::array({"ls", "-la", nullptr, 2.0}), "[ls -la <nil> 2]"},
           Case{Value::object({{"b", 1.0}, {"a", "x"}}), "map[a:x b:1]"},
           Case{Value::array({Value::array({1.0}), Value::object({{"k", false}})}), "[[1] map[k:false]]"},
       }) {
    EXPECT_EQ(anyText(c.value), c.text) << c.value.dump();
  }
}

TEST(AnyText, DeepNestingDoesNotRecurse) {
  Value deep = 1.0;
  for (int i = 0; i < 5000; ++i) deep = Value::array({std::move(deep)});
  // Each of the 5000 lists adds one "[" and one "]" around the single character "1", which makes
  // 10001.
  EXPECT_EQ(anyText(deep).size(), 5000u * 2 + 1);
}

// Covers the three sources of a number: floats are truncated toward zero, texts give their leading
// digits, and other types give 0. Both the float and the text path must clamp at either end.
TEST(AnyInt, LooseReadsClamped) {
  struct Case {
    Value value;
    int64_t n;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : {
           Case{3.9, 3},
           Case{-3.9, -3},
           Case{"-2abc", -2},
           Case{" +7 ", 7},
           Case{"abc", 0},
           Case{true, 0},
           Case{nullptr, 0},
           Case{1e300, std::numeric_limits<int64_t>::max()},
           Case{-1e300, std::numeric_limits<int64_t>::min()},
           Case{nan, 0},
           Case{inf, 0},
           Case{"99999999999999999999999", std::numeric_limits<int64_t>::max()},
           Case{"-99999999999999999999999", std::numeric_limits<int64_t>::min()},
           Case{int64_t{42}, 42},
       }) {
    EXPECT_EQ(anyInt(c.value), c.n) << c.value.dump();
  }
}

TEST(AnyBool, BooleansAndTexts) {
  EXPECT_TRUE(anyBool(true));
  EXPECT_TRUE(anyBool(" TRUE "));
  EXPECT_FALSE(anyBool("yes"));
  // A number is not read as a truth value, not even 1.
  EXPECT_FALSE(anyBool(1.0));
}

TEST(NonEmptyStrings, TrimsAndDrops) {
  EXPECT_EQ(nonEmptyStrings({" a ", "", "  ", "b"}), (std::vector<std::string>{"a", "b"}));
}

TEST(CompactTimelinePath, LastDirectoryAndName) {
  struct Case {
    std::string path, compact;
  };
  for (const Case& c : {
           Case{"/home/me/src/pkg/file.go", "pkg/file.go"},
           Case{"file.go", "file.go"},
           Case{"/file.go", "file.go"},
           Case{"/", ""},
           Case{"  ", ""},
           Case{"a//b/./c/../d.txt", "b/d.txt"},
           Case{"./x.txt", "x.txt"},
           Case{"dir/", "dir"},
       }) {
    EXPECT_EQ(compactTimelinePath(c.path), c.compact) << c.path;
  }
}

TEST(FirstLine, SanitisedTrimmedClipped) {
  EXPECT_EQ(firstLine("  \x1b[31mred\x1b[0m line\nsecond"), "red line");
  // The mark that shows a clip counts towards the 180, so the result is not longer than the limit.
  EXPECT_EQ(firstLine(std::string(300, 'x')).size(), 180u);
}

// Sets a fixed time zone for one test and restores the earlier one afterwards, so other tests in
// the process are not affected.
class LocalTime : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    // POSIX writes offsets with the sign reversed: "UTC-2" is two hours ahead of UTC, so 10:04Z
    // shows as 12:04.
    setenv("TZ", "UTC-2", 1);
    // localtime_r need not reread TZ by itself, so tzset() must follow each change.
    tzset();
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // Empty when TZ was not set at all, which TearDown must restore by unsetting it, not by setting
  // an empty text.
  std::optional<std::string> saved_;
};

// The second case is 09:04 in UTC once its +01:00 is taken off, hence 11:04 local. Trailing words
// must make the whole time unreadable, not be ignored.
TEST_F(LocalTime, TimelineNodeClockForms) {
  struct Case {
    std::string at, clock;
  };
  for (const Case& c : {
           Case{"2025-03-01T10:04:05Z", "12:04"},
           Case{"2025-03-01T10:04:05.123+01:00", "11:04"},
           Case{"2025-03-01T10:04:05", "12:04"},
           Case{"2025-03-01 10:04:05.5", "12:04"},
           Case{"2025-03-01 10:04:05 trailing", ""},
           Case{"yesterday", ""},
           Case{"", ""},
       }) {
    protocol::Node n;
    n.CreatedAt = c.at;
    EXPECT_EQ(timelineNodeClock(n), c.clock) << c.at;
  }
}

TEST_F(LocalTime, TimelineNodeMeta) {
  protocol::Node n;
  n.Sequence = 42;
  // Without a creation time the clock and its separator both vanish; the separator left over
  // follows the empty chain id.
  EXPECT_EQ(timelineNodeMeta(n), " · 42");
  n.ChainID = "abcdefghijkl";
  n.CreatedAt = "2025-03-01T10:04:05Z";
  EXPECT_EQ(timelineNodeMeta(n), "12:04 · abcdefgh · 42");
}

TEST(ActivityNodeKey, IDElseChainAndSequence) {
  protocol::Node n;
  EXPECT_EQ(activityNodeKey(n), ":0");
  n.ChainID = "c";
  n.Sequence = 7;
  EXPECT_EQ(activityNodeKey(n), "c:7");
  n.ID = "id";
  EXPECT_EQ(activityNodeKey(n), "id");
}

TEST(ToolResultText, ResultOutputErrorThenData) {
  EXPECT_EQ(toolResultText(node("tool_result", {{"error", " bad\x07 "}, {"data", 1.0}})), "bad");
  EXPECT_EQ(toolResultText(node("tool_result", {{"data", Value::object({{"k", 1.0}})}})), R"({"k":1})");
}

TEST(TimelineNodeText, FoldLimitsByType) {
  const auto folded = timelineNodeText(node("system", {{"message", std::string(1000, 'x')}}));
  EXPECT_EQ(folded, std::string(897, 'x') + "...\n... folded · open /activity for the full entry");
  // Exactly 900 characters is still within the limit.
  EXPECT_EQ(timelineNodeText(node("system", {{"message", std::string(900, 'x')}})), std::string(900, 'x'));
  // Characters are counted, not bytes.
  std::string wide;
  // 800 two-byte characters are 1600 bytes, which a byte count would fold.
  for (int i = 0; i < 800; ++i) wide += "é";
  EXPECT_EQ(timelineNodeText(node("system", {{"message", wide}})), wide);
  EXPECT_EQ(timelineNodeText(message("perception", std::string(5000, 'y'))), std::string(5000, 'y'));
}

TEST(TimelineNodeBlank, AsTheTextIs) {
  // The control bytes around these blanks keep a plain trim from removing them, so the blanks
  // still count towards the fold limit.
  const std::string blanks(1000, ' ');
  const protocol::Node cases[] = {
      message("perception", "hi"),
      message("perception", " \x1b[31m "),
      message("perception", "\x01" + blanks + "\x01"),
      // Blank once sanitised, but long enough to be folded: its fold line shows.
      node("system", {{"message", "\x01" + blanks + "\x01"}}),
      node("system", {{"message", "\x01" + std::string(10, ' ') + "\x01"}}),
      node("tool_result", {{"output", "\x1b[m"}}),
      node("tool_result", {{"tool_name", "bash"}, {"output", "\x1b[m"}}),
      node("tool_call", {{"args", Value::object()}}),
      node("thinking", {{"text", "<thinking> </thinking>"}}),
  };
  for (const protocol::Node& n : cases) {
    EXPECT_EQ(timelineNodeBlank(n), base::trimSpace(timelineNodeText(n)).empty()) << n.NodeType;
  }
  // Fixed answers for the long and the short blank system text, so the loop above cannot pass by
  // both sides being wrong together. These indexes depend on the order of cases.
  EXPECT_FALSE(timelineNodeBlank(cases[3]));
  EXPECT_TRUE(timelineNodeBlank(cases[4]));
}

TEST(FirstLine, OfASanitisedText) {
  const std::string text = "\t first \x1b[1mline\x1b[0m\nsecond";
  EXPECT_EQ(firstLineOfSanitized(sanitizeDisplayText(text)), firstLine(text));
}

}  // namespace
}  // namespace ozmira::tui
