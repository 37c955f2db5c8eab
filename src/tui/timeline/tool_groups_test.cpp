/*
 * Checks how a run of related tools and finished background commands folds into one header row and
 * opens into its members' rows. The fixture holds three finished tools and one completion, which
 * the two rendering tests draw closed and open, comparing the stripped text, the row ranges that
 * take hits and the decoded colours. The other two tests call the status, key, label and summary
 * functions directly, with members of their own.
 */
#include "tui/timeline/tool_groups.h"

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "text/lines.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/timeline/timeline_test_support.h"

namespace ozmira::tui {
namespace {

using namespace timeline_testing;
using text::SgrColor;
using testing_cells::cellOf;

// Removes the escapes line by line, so the expected strings hold just the visible characters;
// colours are checked apart, on decoded cells.
std::vector<std::string> stripped(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(text::strip(l));
  return out;
}

class ToolGroups : public ::testing::Test {
 protected:
  // Decoded foregrounds are compared with palette colours, so the profile is fixed before each
  // test.
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }
  std::vector<timelineTool> explore{toolOf(call("read_file", "r1", {{"path", "/p/a.go"}}, 1), result("read_file", "r1", "x", 2)),
                                    toolOf(call("read_file", "r2", {{"path", "/p/b.go"}}, 3), result("read_file", "r2", "y", 4)),
                                    toolOf(call("bash", "t1", {{"command", "make"}}, 5), result("bash", "t1", "ok", 6))};
  std::vector<protocol::Node> done{commandDone("npm test", 7)};
};

TEST_F(ToolGroups, CollapsedHeader) {
  const timelineLines g = renderTimelineToolGroupWithSystem(explore, done, 120, {}, "", "◆");
  // TERMINAL ×2 is the bash tool plus the completion, whereas "3 ok" counts the tools alone; the
  // completion adds its command at the end.
  EXPECT_EQ(stripped(g.lines), (std::vector<std::string>{
                                "│ ✓  READ ×2 · TERMINAL ×2   ▸ group   READ · READ · TERMINAL · 3 ok · npm test"}));
  // A closed group has a single hit, on row 0, keyed by its first tool, r1.
  EXPECT_EQ(g.hits, (std::vector<relativeTimelineHit>{{"tool-group:explore:tool:r1", 0, 0}}));
  const text::CellGrid cells = text::decodeCells(g.lines[0]);
  EXPECT_EQ(cellOf(cells, 0, "✓").foreground, SgrColor::of(colorGreen));
  EXPECT_EQ(cellOf(cells, 0, "READ ×2").foreground, SgrColor::of(colorText));
  EXPECT_EQ(cellOf(cells, 0, "group").foreground, SgrColor::of(colorDim));
  EXPECT_EQ(cellOf(cells, 0, "READ · READ").foreground, SgrColor::of(colorMuted));
}

TEST_F(ToolGroups, ExpandedMembersAndTheirHits) {
  // The first key opens the group and the second opens one member, so r1 and t1 stay one row each.
  const std::map<std::string, bool> expanded{{"tool-group:explore:tool:r1", true}, {"tool:r2", true}};
  const timelineLines g = renderTimelineToolGroupWithSystem(explore, done, 80, expanded, "tool:r2", "◆");
  const auto lines = stripped(g.lines);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "│ ✓  READ ×2 · TERMINAL ×2   ▾ group");
  EXPECT_EQ(lines[1], "  │ ✓  READ   p/a.go   ▸ result");
  EXPECT_EQ(lines[2], "  │ ✓  READ   p/b.go   ▾ result");
  EXPECT_EQ(lines[3], "    │ INPUT");
  EXPECT_EQ(lines[4], "    │ /p/b.go");
  EXPECT_EQ(lines[5], "    │ RESULT");
  // The system node comes after every tool, indented by two blanks.
  EXPECT_TRUE(lines.back().starts_with("  ")) << lines.back();
  EXPECT_EQ(g.hits[0], (relativeTimelineHit{"tool-group:explore:tool:r1", 0, 0}));
  EXPECT_EQ(g.hits[1], (relativeTimelineHit{"tool:r1", 1, 1}));
  // The open r2 takes rows 2 to 6, which moves t1 to row 7; a hit names its first and last row,
  // both included.
  EXPECT_EQ(g.hits[2], (relativeTimelineHit{"tool:r2", 2, 6}));
  EXPECT_EQ(g.hits[3], (relativeTimelineHit{"tool:t1", 7, 7}));
  const text::CellGrid cells = text::decodeCells(text::joinLines(g.lines));
  // The focus key is r2's, so its bar on row 2 has the accent colour while r1's on row 1 keeps the
  // border colour.
  EXPECT_EQ(cellOf(cells, 2, "│").foreground, SgrColor::of(colorAccent));
  EXPECT_EQ(cellOf(cells, 1, "│").foreground, SgrColor::of(colorBorder));
}

TEST_F(ToolGroups, StatusGlyphs) {
  auto failed = [](std::string id) {
    return toolOf(call("grep", id, {}, 1), result("grep", id, "no", 2, true));
  };
  auto ok = toolOf(call("grep", "ok", {}, 1), result("grep", "ok", "yes", 2));
  auto running = toolOf(call("grep", "run", {}, 1));
  struct Case {
    std::string name;
    std::vector<timelineTool> tools;
    std::vector<protocol::Node> systems;
    std::string glyph;
    text::Color color;
  };
  // A running member brings in the passed glyph even beside a failure. With none running, failure
  // of the whole group is red and of a part orange, tools and completions taken together: one good
  // tool and a command that exited with 2 give orange. A completion's status text outranks its
  // exit code, and "succeeded" counts as a failure.
  for (const Case& c : {
           Case{"all failed", {failed("a"), failed("b")}, {}, "!", colorRed},
           Case{"some failed", {failed("a"), ok}, {}, "!", colorOrange},
           Case{"one running", {failed("a"), ok, running}, {}, "⠙", colorOrange},
           Case{"all ok", {ok, ok}, {}, "✓", colorGreen},
           Case{"a failed command", {ok}, {commandDone("x", 3, {{"exit_code", 2.0}})}, "!", colorOrange},
           Case{"status wins over the exit code", {}, {commandDone("x", 3, {{"status", "Successful"}, {"exit_code", 2.0}})}, "✓", colorGreen},
           Case{"succeeded is no success", {}, {commandDone("x", 3, {{"status", "succeeded"}})}, "!", colorRed},
       }) {
    const timelineGroupState s = timelineExploreGroupStatus(c.tools, c.systems, "⠙");
    EXPECT_EQ(s.glyph, c.glyph) << c.name;
    EXPECT_EQ(s.color, c.color) << c.name;
  }
}

TEST_F(ToolGroups, KeysLabelsAndSummaries) {
  std::vector<protocol::Node> three{commandDone("a\nsecond line", 1), commandDone("", 2), commandDone("c", 3)};
  EXPECT_EQ(timelineExploreGroupKey({}, three), "tool-group:explore:system:sys-1");
  EXPECT_EQ(timelineExploreGroupKey({}, {}), "tool-group:explore");
  EXPECT_EQ(timelineExploreGroupLabel({}, three), "TERMINAL ×3");
  // Two completions are named and the third is counted; a command of several lines gives its
  // first, an empty one a fixed text.
  EXPECT_EQ(timelineExploreGroupSummary({}, three), "a · background command · +1 more");

  std::vector<timelineTool> five;
  for (int i = 0; i < 5; ++i) five.push_back(toolOf(call("read", "r" + std::to_string(i), {}, i), result("read", "r" + std::to_string(i), "x", i)));
  // A tool without a result counts as running, hence 1 running and 4 ok.
  five[4].Result.reset();
  EXPECT_EQ(timelineToolGroupSummary(five), "READ · READ · READ · +2 more · 1 running · 4 ok");

  std::vector<timelineTool> edits{toolOf(call("edit_file", "e1", {{"path", "/a/b.go"}, {"old_text", "x"}, {"new_text", "y"}})),
                                  toolOf(call("edit_file", "e2"))};
  EXPECT_EQ(timelineExploreGroupKey(edits, {}), "tool-group:edit:tool:e1");
  // The second edit has no arguments to describe, so its tool name stands in.
  EXPECT_EQ(timelineToolGroupSummary(edits), "a/b.go  -1 +1 · edit_file · 2 running");
}

}  // namespace
}  // namespace ozmira::tui
