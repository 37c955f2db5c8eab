/*
 * Checks tool rows from the outside: tools are built from call and result nodes, rendered, and
 * compared as plain text, with colours read back from a decoded cell grid. The first tests cover
 * whole rows and their click ranges, the middle ones patches and the sections below the header,
 * and the last ones labels, summaries, cutting to the width and sanitising. Apart from the colour
 * profile set before each test, the tests build their own input.
 */
#include "tui/timeline/tool_rows.h"

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/lines.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/timeline/markdown_test_support.h"
#include "tui/timeline/timeline_test_support.h"

namespace ozmira::tui {
namespace {

using namespace timeline_testing;
using markdown_testing::shown;
using base::json::Object;
using base::json::Value;
using text::SgrColor;
using testing_cells::cellOf;

class ToolRows : public ::testing::Test {
 protected:
  // The colour checks compare cells with exact palette colours, so the profile is set to the one
  // that keeps them unreduced.
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }
};

// There is no start_line, so offset gives the start, and without an end the limit is printed as a
// count: "L10 +20". The path is shortened to its last two parts.
TEST_F(ToolRows, RunningReadCollapsed) {
  const timelineTool t = toolOf(call("read_file", "r1", {{"path", "/src/pkg/a.go"}, {"offset", 10.0}, {"limit", 20.0}}, 1));
  const timelineLines row = renderTimelineTool(80, 0, false, "", "⠋", t);
  EXPECT_EQ(shown(row.lines), (std::vector<std::string>{"│ ⠋  READ   pkg/a.go  L10 +20   ▸ running"}));
  // A collapsed row is its header alone, so the range starts and ends at 0.
  EXPECT_EQ(row.hits, (std::vector<relativeTimelineHit>{{"tool:r1", 0, 0}}));
  const text::CellGrid g = text::decodeCells(row.lines[0]);
  EXPECT_EQ(cellOf(g, 0, "│").foreground, SgrColor::of(colorBorder));
  EXPECT_EQ(cellOf(g, 0, "READ").foreground, SgrColor::of(colorOrange));
  EXPECT_TRUE(cellOf(g, 0, "READ").bold);
  EXPECT_EQ(cellOf(g, 0, "pkg").foreground, SgrColor::of(colorMuted));
  EXPECT_EQ(cellOf(g, 0, "running").foreground, SgrColor::of(colorDim));
}

// Covers a two-line command, of which the summary shows the first line and INPUT both, and a
// result with a "\r\n" break that must not leave a "\r" behind.
TEST_F(ToolRows, FailedTerminalExpandedFocused) {
  const timelineTool t = toolOf(call("bash", "b1", {{"command", "make\nmake test"}}, 1),
                                result("bash", "b1", "boom\r\nline 2", 2, true));
  const timelineLines row = renderTimelineTool(60, 0, true, "tool:b1", "⠋", t);
  EXPECT_EQ(shown(row.lines), (std::vector<std::string>{"│ !  TERMINAL   make   ▾ failed", "  │ INPUT", "  │ make",
                                                        "  │ make test", "  │ ERROR", "  │ boom", "  │ line 2"}));
  // Seven lines, so the inclusive range ends at 6.
  EXPECT_EQ(row.hits, (std::vector<relativeTimelineHit>{{"tool:b1", 0, 6}}));
  // Joined before decoding, so a grid row has the same index as its line in the list above.
  const text::CellGrid g = text::decodeCells(text::joinLines(row.lines));
  // Focus colours the header's bar; the bars of the detail lines keep the border colour.
  EXPECT_EQ(cellOf(g, 0, "│").foreground, SgrColor::of(colorAccent));
  EXPECT_EQ(cellOf(g, 1, "│").foreground, SgrColor::of(colorBorder));
  EXPECT_EQ(cellOf(g, 0, "TERMINAL").foreground, SgrColor::of(colorRed));
  EXPECT_EQ(cellOf(g, 5, "boom").foreground, SgrColor::of(colorRed));
  EXPECT_TRUE(cellOf(g, 4, "ERROR").bold);
}

// The patch of an edit of many hunks is kept for its arguments: another
// edit's rows, and the same edit's on the next tick, are each its own.
TEST_F(ToolRows, PatchesOfManyHunksAreEachTheirEdits) {
  auto manyHunks = [](const std::string& mark) {
    Value edits = Value::array();
    // 2000 hunks are above the 1000 from which timelineToolPatch keeps a patch. Both edits have
    // the same path and number of hunks, so nothing but the new texts tells them apart.
    for (int i = 0; i < 2000; ++i) edits.push_back(Object{{"old_text", "a"}, {"new_text", mark + std::to_string(i)}});
    return toolOf(call("edit_file", "e", {{"path", "f.go"}, {"edits", edits}}, 1));
  };
  const timelineTool first = manyHunks("x"), second = manyHunks("y");
  // The second edit takes the place of the first in the single kept pair, so the third round must
  // not return what the second left there.
  for (const timelineTool* tool : {&first, &second, &first}) {
    const std::vector<std::string> patch = timelineToolPatch(*tool);
    ASSERT_GT(patch.size(), 4u);
    // Index 4 is the first added line, after two file headers, the hunk header and the removed
    // "a".
    EXPECT_EQ(patch[4], tool == &first ? "+x0" : "+y0");
    // Two file headers and 2000 hunks of three lines make 6002 lines; 100 are shown and 5902
    // folded.
    EXPECT_EQ(patch.back(), "... 5902 more line(s) folded");
  }
}

TEST_F(ToolRows, EditPatchesAndResults) {
  // The shared "x" is context: the summary counts changed lines, "-1 +1", while the hunk header
  // counts it on both sides, "-2 +2".
  const Object args{{"path", "/a/b/c.go"}, {"old_text", "x\nold"}, {"new_text", "x\nnew"}};
  // The output "done" does not appear in the rows, since a success that has a patch ends with it.
  const auto ok = renderTimelineTool(60, 0, true, "", "⠋", toolOf(call("edit_file", "e", args, 1), result("edit_file", "e", "done", 2)));
  EXPECT_EQ(shown(ok.lines),
            (std::vector<std::string>{"│ ✓  EDIT   b/c.go  -1 +1   ▾ result", "  │ PATCH", "  │ --- a/b/c.go", "  │ +++ b/b/c.go",
                                      "  │ @@ hunk 1  -2 +2 @@", "  │  x", "  │ -old", "  │ +new"}));
  const text::CellGrid g = text::decodeCells(text::joinLines(ok.lines));
  EXPECT_EQ(cellOf(g, 2, "---").foreground, SgrColor::of(colorBlue));
  EXPECT_EQ(cellOf(g, 4, "@@").foreground, SgrColor::of(colorPurple));
  EXPECT_EQ(cellOf(g, 5, "x").foreground, SgrColor::of(colorMuted));
  EXPECT_EQ(cellOf(g, 6, "-old").background, SgrColor::of(colorRedBackground));
  EXPECT_EQ(cellOf(g, 7, "+new").background, SgrColor::of(colorGreenBackground));
  // Added and removed lines are filled to the width.
  EXPECT_EQ(g.at(7, 59).background, SgrColor::of(colorGreenBackground));

  // The same edit with a failed result keeps going after the patch and adds the ERROR section.
  const auto failed = renderTimelineTool(60, 0, true, "", "⠋", toolOf(call("edit_file", "e", args, 1), result("edit_file", "e", "denied", 2, true)));
  EXPECT_EQ(shown(failed.lines).back(), "  │ denied");
  EXPECT_EQ(shown(failed.lines)[failed.lines.size() - 2], "  │ ERROR");

  // These arguments yield neither a patch nor an edit summary, so the header shows the tool's name
  // and the details show the arguments as JSON.
  const auto noPatch = renderTimelineTool(60, 0, true, "", "⠋", toolOf(call("edit_file", "e", {{"mode", "x"}}, 1)));
  EXPECT_EQ(shown(noPatch.lines), (std::vector<std::string>{"│ ⠋  EDIT   edit_file   ▾ running", "  │ INPUT",
                                                            "  │ {\"mode\":\"x\"}", "  │ ⠋ waiting for result..."}));
}

// Three equal signs at the start outrank the single sign, so both lines get the header's blue and
// no added or removed background.
TEST_F(ToolRows, PatchLinesThatLookLikeFileHeaders) {
  const text::CellGrid removed = text::decodeCells(timelineToolPatchLine("----x", 30, 1));
  EXPECT_EQ(cellOf(removed, 0, "----x").foreground, SgrColor::of(colorBlue));
  EXPECT_EQ(cellOf(removed, 0, "----x").background, SgrColor());
  EXPECT_EQ(text::strip(timelineToolPatchLine("----x", 30, 1)), "  │ ----x");
  const text::CellGrid added = text::decodeCells(timelineToolPatchLine("+++y", 30, 1));
  EXPECT_EQ(cellOf(added, 0, "+++y").foreground, SgrColor::of(colorBlue));
}

TEST_F(ToolRows, ResultSections) {
  auto details = [](timelineTool t) { return shown(renderTimelineToolDetails(60, 1, "◆", t)); };
  // With the output erased and no data set, the last fallback, "Completed", is what remains. The
  // call has no arguments, so there is no INPUT section either.
  auto empty = result("grep", "g", "", 2);
  empty.Content.erase("output");
  EXPECT_EQ(details(toolOf(call("grep", "g", {}, 1), empty)), (std::vector<std::string>{"  │ RESULT", "  │ Completed"}));
  auto data = result("grep", "g", "", 2);
  data.Content.erase("output");
  // Data is used because the output text is missing; it comes out as compact JSON with 2.0 written
  // as 2.
  data.Content.set("data", Value::object({{"n", 2.0}}));
  EXPECT_EQ(details(toolOf(call("grep", "g", {}, 1), data)), (std::vector<std::string>{"  │ RESULT", "  │ {\"n\":2}"}));
  EXPECT_EQ(details(toolOf(call("grep", "g", {}, 1))), (std::vector<std::string>{"  │ ◆ waiting for result..."}));

  // The command is 6 lines over its limit of 24, while the result has exactly the 120 allowed and
  // must not fold.
  std::string thirty, hundredTwenty;
  for (int i = 0; i < 30; ++i) thirty += "c" + std::to_string(i) + "\n";
  for (int i = 0; i < 120; ++i) hundredTwenty += "r" + std::to_string(i) + "\n";
  const auto input = details(toolOf(call("bash", "t", {{"command", thirty}}, 1), result("bash", "t", hundredTwenty, 2)));
  // INPUT label, 24 lines, fold line, RESULT label, 120 lines. The fold line is therefore at index
  // 25.
  ASSERT_EQ(input.size(), 1u + 24 + 1 + 1 + 120);
  EXPECT_EQ(input[25], "  │ ... 6 more line(s) folded");
  EXPECT_EQ(input.back(), "  │ r119");
}

TEST_F(ToolRows, InputSectionsByFamily) {
  // A read gives one blank line where the other families give none.
  EXPECT_EQ(timelineToolArgumentDetails(toolOf(call("read_file", "r", {}, 1))), (std::vector<std::string>{""}));
  EXPECT_TRUE(timelineToolArgumentDetails(toolOf(call("bash", "r", {}, 1))).empty());
  EXPECT_TRUE(timelineToolArgumentDetails(toolOf(call("grep", "r", {}, 1))).empty());
  // A command given as an array still counts as a command: it is shown as bracketed text and not
  // as the JSON of all arguments.
  const timelineTool words = toolOf(call("bash", "w", {{"command", Value::array({"ls", "-la"})}}, 1));
  EXPECT_EQ(timelineToolSummary(words), "[ls -la]");
  EXPECT_EQ(timelineToolArgumentDetails(words), (std::vector<std::string>{"[ls -la]"}));
}

TEST_F(ToolRows, SummariesAndLabels) {
  struct Case {
    std::string name;
    timelineTool tool;
    std::string label, summary;
  };
  const protocol::Node late = result("bash", "late", "ok", 4);
  // An empty call node has no NodeType, which together with the result's call id selects the
  // waiting summary. The label still comes out as TERMINAL, from the result of "bash".
  const timelineTool syncing = newTimelineTool(protocol::Node{}, &late);
  // "ESC _" opens the string and "ESC \" closes it, so sanitising leaves "web_lookup".
  const std::string escapedName = "web\x1b_hidden\x1b\\_lookup";  // an APC string in the middle
  // The cases without the expected key, such as a search with "q" instead of "query", check the
  // fallback to JSON and then to the name.
  for (const Case& c : {
           Case{"read with end line only", toolOf(call("read", "1", {{"path", "a.txt"}, {"end_line", 9.0}})), "READ", "a.txt  L1-9"},
           Case{"read by chars", toolOf(call("read", "1", {{"start_char", 5.0}})), "READ", "chars 5-end"},
           Case{"read with no arguments", toolOf(call("read", "1")), "READ", ""},
           Case{"write", toolOf(call("write_file", "1", {{"path", "/x/y/z.md"}})), "WRITE", "y/z.md"},
           Case{"write without path", toolOf(call("create_file", "1")), "WRITE", "create_file"},
           Case{"fetch url", toolOf(call("fetch", "1", {{"url", "https://x.test/a"}})), "FETCH", "https://x.test/a"},
           Case{"search without query", toolOf(call("search", "1", {{"q", "term"}})), "SEARCH", "{\"q\":\"term\"}"},
           Case{"terminal without command", toolOf(call("exec_command", "1", {{"x", 1.0}})), "TERMINAL", "{\"x\":1}"},
           Case{"terminal bare", toolOf(call("shell", "1")), "TERMINAL", "shell"},
           Case{"other tool", toolOf(call("web_lookup", "1")), "WEB LOOKUP", "web_lookup"},
           Case{"other tool in another script", toolOf(call("überprüfe_δεδομένα", "1")), "ÜBERPRÜFE ΔΕΔΟΜΈΝΑ",
                "überprüfe_δεδομένα"},
           // The escape goes whole: its "_" must not become a blank that leaves the payload as text.
           Case{"escape in the name", toolOf(call(escapedName, "1")), "WEB LOOKUP", escapedName},
           Case{"result without its call", syncing, "TERMINAL", "syncing call details..."},
       }) {
    EXPECT_EQ(timelineToolLabel(c.tool), c.label) << c.name;
    // The escaped name is expected back unchanged here, because sanitising the summary is left to
    // renderTimelineTool.
    EXPECT_EQ(timelineToolSummary(c.tool), c.summary) << c.name;
  }
}

TEST_F(ToolRows, HeadersAreCutToTheWidth) {
  const timelineTool t = toolOf(call("bash", "1", {{"command", std::string(200, 'x')}}));
  // At depth 1 the indent and the bar with its blank take 4 cells and the room is width - 5. For
  // 20 that is 4 + 15 = 19, with the "..." counted inside the room.
  for (int width : {20, 33, 80}) {
    const auto row = renderTimelineTool(width, 1, false, "", "◆", t);
    const std::string line = text::strip(row.lines[0]);
    // The row leaves its last cell free.
    EXPECT_EQ(text::stringWidth(line), width - 1) << width;
    EXPECT_TRUE(line.ends_with("...")) << line;
  }
}

TEST_F(ToolRows, OutsideTextIsSanitised) {
  // The command holds a window title sequence and a tab, the output a clear-screen sequence and a
  // lone "\r", which linesOf does not remove.
  const timelineTool t = toolOf(call("bash", "1", {{"command", "echo \x1b]0;title\x07hi\tthere"}}),
                                result("bash", "1", "a\x1b[2Jb\rc", 2));
  const auto row = renderTimelineTool(60, 0, true, "", "◆", t);
  // Looks for the outside sequences themselves and not for any escape, since the row's own colours
  // are escapes too.
  for (const auto& line : row.lines) {
    EXPECT_EQ(line.find("\x1b]"), std::string::npos);
    EXPECT_EQ(line.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(line.find('\t'), std::string::npos);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
  EXPECT_EQ(text::strip(row.lines[2]), "  │ echo hi    there");
}

}  // namespace
}  // namespace ozmira::tui
