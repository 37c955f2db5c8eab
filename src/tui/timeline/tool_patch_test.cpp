/*
 * Checks the patch code from its smallest pieces up to whole patches and summaries: line
 * splitting, folding, the replacement diff, the reading of edits, and the assembled edit and write
 * patches. Arguments are built as packed objects and results are compared as plain lines. Several
 * expectations rest on texts being trimmed when read from arguments, which does not happen when
 * the diff functions are called directly.
 */
#include "tui/timeline/tool_patch.h"

#include <gtest/gtest.h>

#include "tui/timeline/timeline_test_support.h"

namespace ozmira::tui {
namespace {

// The arguments as the timeline reads them: packed.
using Args = base::json::PackedObject;
using base::json::Value;
using lines = std::vector<std::string>;

TEST(SplitPatchText, LineBreaks) {
  struct Case {
    std::string text;
    lines out;
  };
  // One final line break ends the last line, while a second one makes a blank line that is kept.
  for (const Case& c : {
           Case{"", {}},
           Case{"a", {"a"}},
           Case{"a\n", {"a"}},
           Case{"a\n\n", {"a", ""}},
           Case{"a\r\nb\r\n", {"a", "b"}},
           Case{"\tx\ty", {"\tx\ty"}},
       }) {
    EXPECT_EQ(splitPatchText(c.text), c.out) << c.text;
  }
}

TEST(LimitTimelineLines, FoldsTheRest) {
  // Two lines stay and one is folded, so the result is a line longer than the maximum whenever
  // something is cut.
  EXPECT_EQ(limitTimelineLines({"a", "b", "c"}, 2), (lines{"a", "b", "... 1 more line(s) folded"}));
  EXPECT_EQ(limitTimelineLines({"a", "b"}, 2), (lines{"a", "b"}));
  // A maximum of 0 means no limit, not an empty result.
  EXPECT_EQ(limitTimelineLines({"a", "b"}, 0), (lines{"a", "b"}));
  // Lines only counted follow those given.
  EXPECT_EQ(limitTimelineLines({"a", "b", "c"}, 2, 4), (lines{"a", "b", "... 5 more line(s) folded"}));
  // The second place stays unused, because counted lines have no text to put there.
  EXPECT_EQ(limitTimelineLines({"a"}, 2, 3), (lines{"a", "... 3 more line(s) folded"}));
  // One given and one counted line fit into two, so no fold line is added and the counted one
  // leaves no trace.
  EXPECT_EQ(limitTimelineLines({"a"}, 2, 1), (lines{"a"}));
}

TEST(TimelineReplacementPatch, PrefixSuffixAndContext) {
  const std::string ten = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10";
  struct Case {
    std::string name, oldText, newText;
    lines patch;
    std::string stats;
  };
  // In the first case the prefix is 5 lines and the suffix 4, so context runs from 3 to 5 and from
  // 7 to 9, leaving 10 out. Where a trailing line break is the sole difference, both sides split
  // alike: the patch is pure context and the stats are empty.
  for (const Case& c : {
           Case{"one line in the middle", ten, "1\n2\n3\n4\n5\nFIVE\n7\n8\n9\n10",
                {" 3", " 4", " 5", "-6", "+FIVE", " 7", " 8", " 9"}, "-1 +1"},
           Case{"only a trailing line break differs", "a\nb", "a\nb\n", {" a", " b"}, ""},
           Case{"an insertion", "", "x\ny", {"+x", "+y"}, "-0 +2"},
           Case{"a removal", "x", "", {"-x"}, "-1 +0"},
           Case{"both empty", "", "", {" (no textual change)"}, ""},
           Case{"CRLF reads as LF", "a\r\nb\r\n", "a\nc\n", {" a", "-b", "+c"}, "-1 +1"},
           Case{"tabs are kept", "\tx", "\ty", {"-\tx", "+\ty"}, "-1 +1"},
           Case{"prefix and suffix never overlap", "a\na", "a\na\na", {" a", " a", "+a"}, "-0 +1"},
       }) {
    EXPECT_EQ(timelineReplacementPatch(c.oldText, c.newText), c.patch) << c.name;
    // The count is worked out apart from the drawn lines, so each case holds the two together, the
    // placeholder line for empty texts included.
    EXPECT_EQ(timelineReplacementPatchLines(c.oldText, c.newText), c.patch.size()) << c.name;
    EXPECT_EQ(timelineEditStats(c.oldText, c.newText, 5), c.stats) << c.name;
  }
}

TEST(TimelineEdits, ListEntriesElseTopLevel) {
  // The texts arrive trimmed, so " a " is read as "a" and "b\n" as "b". The old and new names may
  // be mixed within one entry.
  const Args list{{"edits", Value::array({Value::object({{"old_text", " a "}, {"new_string", "b\n"},
                                                          {"line_number", 4.0}}),
                                           Value::object({}), "not an object"})}};
  // The empty object still counts as an edit with empty texts, while the string entry is skipped.
  EXPECT_EQ(timelineEdits(list.members()), (std::vector<timelineEdit>{{"a", "b", 4}, {"", "", 0}}));
  // A list without any object does not block the top-level texts.
  const Args fallback{{"edits", Value::array({"x"})}, {"old_string", "o"}, {"new_text", "n"}};
  EXPECT_EQ(timelineEdits(fallback.members()), (std::vector<timelineEdit>{{"o", "n", 0}}));
  EXPECT_TRUE(timelineEdits(Args{{"edits", Value::array()}}.members()).empty());
}

TEST(TimelineEditPatch, HeadersHunksAndLimit) {
  const Args two{{"path", "/src/pkg/main.go"},
                   {"edits", Value::array({Value::object({{"old_text", "a"}, {"new_text", "b"}}),
                                           Value::object({{"old_text", "x\ny\nz"}, {"new_text", "1\n2\n3\n4\n5"},
                                                          {"line_number", 40.0}})})}};
  const lines patch = timelineEditPatch(two.members());
  ASSERT_GE(patch.size(), 5u);
  EXPECT_EQ(patch[0], "--- a/pkg/main.go");
  EXPECT_EQ(patch[1], "+++ b/pkg/main.go");
  EXPECT_EQ(patch[2], "@@ hunk 1  -1 +1 @@");
  // Index 5 follows two file headers, the first hunk's header and its two lines. The second header
  // counts 3 and 5 lines, the full length of its texts.
  EXPECT_EQ(patch[5], "@@ L40 hunk 2  -3 +5 @@");
  EXPECT_EQ(timelineEditSummary(two.members()), "pkg/main.go  2 hunks");

  const Args blank{{"path", "/"}, {"edits", Value::array({Value::object({})})}};
  // The path "/" leaves no name, so "file" is used; the empty entry still draws a header and the
  // placeholder line.
  EXPECT_EQ(timelineEditPatch(blank.members()), (lines{"--- a/file", "+++ b/file", "@@ hunk 1  -0 +0 @@", " (no textual change)"}));
  // A path without edits gives no lines at all, not even the file headers.
  EXPECT_TRUE(timelineEditPatch(Args{{"path", "a.go"}}.members()).empty());

  std::string many;
  // 127 added lines, two file headers and one hunk header make 130.
  for (int i = 0; i < 127; ++i) many += "l" + std::to_string(i) + "\n";
  const lines limited = timelineEditPatch(Args{{"path", "a.go"}, {"new_text", many}}.members());
  ASSERT_EQ(limited.size(), 101u);  // 130 lines: 100 and the fold line
  EXPECT_EQ(limited.back(), "... 30 more line(s) folded");
  std::string exact;
  // 97 lines and the three headers come to exactly 100, which still fits without a fold line.
  for (int i = 0; i < 97; ++i) exact += "l" + std::to_string(i) + "\n";
  EXPECT_EQ(timelineEditPatch(Args{{"path", "a.go"}, {"new_text", exact}}.members()).size(), 100u);
}

// Hunks past the hundredth line are counted, not drawn: the fold line
// counts every line they would have drawn.
TEST(TimelineEditPatch, ManyEditsFoldAfterAHundredLines) {
  Value edits = Value::array();
  lines drawn{"--- a/a.go", "+++ b/a.go"};
  for (int i = 1; i <= 300; ++i) {
    // Every third edit has no old text and every second new text is a line shorter, so hunks
    // differ in size: six in a row take 25 lines with their headers. After hunk 23 there are 99
    // lines, hunk 24 brings them to 102, and the 276 hunks after it are counted as 1150 lines. The
    // fold line thus stands for 2 + 1150 = 1152.
    const std::string oldText = i % 3 ? "same\nold " + std::to_string(i) : "";
    const std::string newText = "same\nnew " + std::to_string(i) + (i % 2 ? "\nmore" : "");
    edits.push_back(Value::object({{"old_text", oldText}, {"new_text", newText}}));
    drawn.push_back(timelineEditHunkHeader(i, oldText, newText, 0));
    for (auto& line : timelineReplacementPatch(oldText, newText)) drawn.push_back(line);
  }
  const Args args{{"path", "a.go"}, {"edits", edits}};
  // The reference draws every hunk and cuts afterwards; both ways must give the same 101 lines.
  EXPECT_EQ(timelineEditPatch(args.members()), limitTimelineLines(drawn, 100));
  EXPECT_EQ(timelineEditSummary(args.members()), "a.go  300 hunks");
}

TEST(TimelineEditPatch, IndentationOfTheFirstLineIsTrimmed) {
  const lines patch = timelineEditPatch(Args{{"old_text", "    a\n    b"}, {"new_text", "    a\n    c"}}.members());
  // Trimming removes the indentation of "a" in both texts, while the inner lines keep theirs.
  EXPECT_EQ(patch, (lines{"--- a/file", "+++ b/file", "@@ hunk 1  -2 +2 @@", " a", "-    b", "+    c"}));
}

TEST(TimelineEditSummary, PathLineAndStats) {
  EXPECT_EQ(timelineEditSummary(Args{{"path", "/a/b/c.go"}, {"old_text", "x"}, {"new_text", "y"},
                                       {"line_number", 12.0}}.members()),
            "b/c.go  L12  -1 +1");
  // Equal texts have no stats and no line number is given, so the path stands alone without a
  // trailing separator.
  EXPECT_EQ(timelineEditSummary(Args{{"path", "c.go"}, {"old_text", "x"}, {"new_text", "x"}}.members()), "c.go");
  EXPECT_EQ(timelineEditSummary(Args{}.members()), "");
}

TEST(TimelineWritePatch, OldSideAndContent) {
  auto resultWith = [](Value data) {
    return timeline_testing::node("tool_result", {{"data", std::move(data)}});
  };
  const Args args{{"path", "/x/y/new.txt"}, {"content", "one\ntwo\n"}};
  const auto created = resultWith(Value::object({{"action", "created"}}));
  const auto updated = resultWith(Value::object({{"action", "overwritten"}}));
  // An object without an action is taken as a file that was already there, so the old side names
  // it.
  const auto noAction = resultWith(Value::object({}));
  // A bare string is not an object, so it is ignored even though it reads "created".
  const auto notObject = resultWith("created");
  EXPECT_EQ(timelineWritePatch(args.members(), &created), (lines{"--- /dev/null", "+++ b/y/new.txt", "@@ write @@", "+one", "+two"}));
  EXPECT_EQ(timelineWritePatch(args.members(), &updated)[0], "--- a/y/new.txt");
  EXPECT_EQ(timelineWritePatch(args.members(), &noAction)[0], "--- a/y/new.txt");
  EXPECT_EQ(timelineWritePatch(args.members(), &notObject)[0], "--- /dev/null");
  // The text "true" counts as set, and with no result at hand it alone moves the old side off
  // /dev/null. Missing content adds no lines below the write header.
  EXPECT_EQ(timelineWritePatch(Args{{"append", "true"}}.members(), nullptr),
            (lines{"--- a/file", "+++ b/file", "@@ write @@"}));
}

}  // namespace
}  // namespace ozmira::tui
