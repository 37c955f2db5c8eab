/*
 * Renders small hand-made conversations in one go with renderTimelineStateMode and compares text
 * and hits with what is written out here. The exact cases use a few nodes whose rows can be
 * counted by hand; the sweep over widths uses a fixture conversation and checks limits that hold
 * whatever it contains. The hits of one pass of that sweep decide what the next pass opens.
 */
#include "tui/timeline/timeline.h"

#include <gtest/gtest.h>

#include "text/escape.h"
#include "text/lines.h"
#include "text/width.h"
#include "tui/timeline/timeline_fixtures.h"

namespace ozmira::tui {
namespace {

using namespace timeline_testing;

// The lines without escapes and without the blanks that end them.
std::vector<std::string> plainLines(const std::string& text) {
  std::vector<std::string> out;
  // Escapes go first, since a colour reset after the padding would hide the blanks from the
  // trimming below.
  const std::string stripped = text::strip(text);
  for (std::string_view line : text::splitLines(stripped)) {
    while (line.ends_with(' ')) line.remove_suffix(1);
    out.emplace_back(line);
  }
  return out;
}

TEST(RenderTimelineStateMode, EmptyAndNarrow) {
  const timelineRender empty = renderTimelineStateMode({}, 80, {}, "", "", timelineViewFull);
  EXPECT_EQ(empty.text, "");
  EXPECT_TRUE(empty.hits.empty());
  const std::vector<protocol::Node> nodes{call("bash", "1", {{"command", "make all the things"}})};
  // A width of 5 is drawn as 20, the least the render works with, so the row measures 20 - 1 = 19
  // cells.
  const timelineRender narrow = renderTimelineStateMode(nodes, 5, {}, "", "", timelineViewFull);
  // Rows leave the last cell free.
  EXPECT_EQ(text::stringWidth(text::strip(narrow.text)), 19);
  // An empty spinner glyph draws "◆".
  EXPECT_TRUE(text::strip(narrow.text).starts_with("│ ◆  TERMINAL")) << narrow.text;
}

TEST(RenderTimelineStateMode, UnitsSeparatedByOneEmptyLineWithShiftedHits) {
  const std::vector<protocol::Node> nodes{
      message("perception", "hello", 1),
      node("transmission", {}, 2),  // blank: no unit
      call("grep", "g1", {{"pattern", "x"}}, 3),
      result("grep", "g1", "found", 4),
      call("send_message", "h", {}, 5),  // hidden
      message("transmission", "bye", 6),
  };
  const timelineRender r = renderTimelineStateMode(nodes, 40, {{"tool:g1", true}}, "", "◆", timelineViewFull);
  EXPECT_EQ(plainLines(r.text),
            (std::vector<std::string>{"●  YOU   chain-12 · 1", "hello", "", "│ ✓  GREP   {\"pattern\":\"x\"}   ▾ result",
                                      "  │ INPUT", "  │ {\"pattern\":\"x\"}", "  │ RESULT", "  │ found", "",
                                      "●  OZMIRA   chain-12 · 6", "bye"}));
  EXPECT_EQ(r.hits, (std::vector<timelineHit>{{"tool:g1", 3, 7}}));
}

TEST(RenderTimelineStateMode, CompactViewShowsNoTools) {
  const auto nodes = fixtureConversation(2);
  const timelineRender r = renderTimelineStateMode(nodes, 60, {}, "", "◆", timelineViewCompact);
  for (const char* tool : {"READ", "TERMINAL", "EDIT", "WRITE", "WEB SEARCH", "GREP"}) {
    EXPECT_EQ(r.text.find(tool), std::string::npos) << tool;
  }
  // Only the summary folds.
  EXPECT_EQ(r.hits.size(), 1u);
  EXPECT_EQ(r.hits.front().Key, "summary:sum");
  EXPECT_NE(r.text.find("Please fix the parser in turn 1"), std::string::npos);
}

// Every hit key of a render, so a second render can open all of them.
std::map<std::string, bool> allOpen(const timelineRender& r) {
  std::map<std::string, bool> open;
  for (const auto& h : r.hits) open[h.Key] = true;
  return open;
}

TEST(RenderTimelineStateMode, EveryLineFitsItsWidth) {
  const auto nodes = fixtureConversation(3);
  for (int width : {1, 20, 21, 37, 64, 80, 133}) {
    for (auto view : {timelineViewFull, timelineViewCompact}) {
      std::map<std::string, bool> open;
      for (int pass = 0; pass < 3; ++pass) {  // collapsed, groups open, everything open
        const timelineRender r = renderTimelineStateMode(nodes, width, open, "tool:b0", "⠋", view);
        for (std::string_view line : text::splitLines(r.text)) {
          // Widths under 20 are drawn at 20, so 1 is held to the same limit as 20.
          EXPECT_LE(text::stringWidth(line), std::max(width, 20)) << width << ": " << text::strip(line);
          EXPECT_EQ(line.find('\r'), std::string_view::npos);
          EXPECT_EQ(line.find('\t'), std::string_view::npos);
        }
        for (const auto& h : r.hits) EXPECT_LE(h.StartLine, h.EndLine);
        // A closed group gives just its own key; its members' keys turn up among the hits once it
        // is open.
        open = allOpen(r);
      }
    }
  }
}

}  // namespace
}  // namespace ozmira::tui
