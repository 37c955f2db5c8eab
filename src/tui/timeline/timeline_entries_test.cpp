/*
 * Renders hand-built timeline nodes and compares the rows in two ways: as plain text through
 * `shown`, and as decoded cells where colour or bold matters. Messages and thoughts come back as
 * bare lines, while summaries and system events come back as lines plus hits that tie a foldable
 * entry's key to its first and last row. Those two kinds are drawn from a map of open keys and a
 * focus key, so the tests render one node folded and open and compare both. The last tests check
 * limits shared by several kinds: cleaned header text, the cap on open bodies and the row width.
 */
#include "tui/timeline/timeline_entries.h"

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
using Lines = std::vector<std::string>;

// The default sequence gives the id "sys-5", which is why the tests below open, focus and expect
// the key "system:sys-5". A node made with another sequence needs another key.
protocol::Node entrySystemNode(Object content, int64_t sequence = 5) {
  return node("system", std::move(content), sequence, "sys-" + std::to_string(sequence));
}

class TimelineEntries : public ::testing::Test {
 protected:
  // Runs before each test, because the colour checks compare decoded foregrounds with exact
  // palette colours and so depend on the profile the rows are drawn with.
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }
};

TEST_F(TimelineEntries, MessagesByNodeType) {
  struct Case {
    protocol::Node node;
    Lines want;
    text::Color color;
  };
  // The blanks around the id are trimmed before it is shortened. Cutting first would leave "
  // parent" instead of the expected "parent-c".
  protocol::Node routed = message("perception", "from elsewhere", 4);
  routed.Metadata.set("routed_from_chain_id", "  parent-chain-42  ");
  // This node has no route in its metadata, so the id has to come from the `_routed` object inside
  // the content's raw data.
  protocol::Node routedRaw = message("perception", "raw route", 4);
  routedRaw.Content.set("raw_data", Object{{"_routed", Object{{"from_chain_id", "abc"}}}});
  // The type name decides marker, title and colour. An unknown type gets the hollow marker and its
  // own name in capitals, and the Cyrillic case shows that the capitals are not limited to ASCII.
  const Case cases[] = {
      {message("perception", "hello **there**", 1), {"●  YOU   chain-12 · 1", "hello there"}, colorBlue},
      {message("transmission", "done\n\nnext", 2), {"●  OZMIRA   chain-12 · 2", "done", "", "next"}, colorAccent},
      {message("custom_kind", "odd", 3), {"○  CUSTOM_KIND   chain-12 · 3", "odd"}, colorDim},
      {message("заметка_é", "odd", 3), {"○  ЗАМЕТКА_É   chain-12 · 3", "odd"}, colorDim},
      // The routed chain's short id; one shorter than 8 bytes shows whole.
      {routed, {"●  YOU   via parent-c   chain-12 · 4", "from elsewhere"}, colorBlue},
      {routedRaw, {"●  YOU   via abc   chain-12 · 4", "raw route"}, colorBlue},
  };
  for (const Case& c : cases) {
    // At 60 cells none of these messages wraps, so each source line gives one row and the Markdown
    // stars around "there" are gone from the text.
    const Lines lines = renderRegularTimelineNode(60, c.node);
    EXPECT_EQ(shown(lines), c.want) << c.node.NodeType;
    // Row 0 is the header. Its marker in column 0 carries the type's colour in bold, while the
    // chain and sequence behind it stay dim for each type.
    const text::CellGrid g = text::decodeCells(lines[0]);
    EXPECT_EQ(g.at(0, 0).foreground, SgrColor::of(c.color));
    EXPECT_TRUE(g.at(0, 0).bold);
    EXPECT_EQ(cellOf(g, 0, "chain-12").foreground, SgrColor::of(colorDim));
  }
  // The word before the routed id has a colour of its own, checked apart from the loop because the
  // other headers do not contain it.
  const text::CellGrid routedHeader = text::decodeCells(renderRegularTimelineNode(60, routed)[0]);
  EXPECT_EQ(cellOf(routedHeader, 0, "via").foreground, SgrColor::of(colorMuted));
  // A message without text draws nothing.
  EXPECT_TRUE(renderRegularTimelineNode(60, node("transmission", {}, 9)).empty());
}

TEST_F(TimelineEntries, MessageHeaderIsCutAndBodyWraps) {
  // The header is cut to exactly 20 cells: 17 of text and three dots. The body wraps at 18, two
  // under the width, so the 30 w's break into 18 and 12. The v's move to a row of their own, since
  // 12 + 1 + 10 makes 23.
  const protocol::Node n = message("transmission", std::string(30, 'w') + " " + std::string(10, 'v'), 123456);
  const Lines lines = shown(renderRegularTimelineNode(20, n));
  EXPECT_EQ(lines, (Lines{"●  OZMIRA   chain...", std::string(18, 'w'), std::string(12, 'w'), std::string(10, 'v')}));
}

TEST_F(TimelineEntries, ThoughtsShareOneHeaderWithTheirSequenceRange) {
  // A single thought shows its sequence alone; a range appears when the first and the last
  // sequence differ.
  const Lines one = shown(renderTimelineThoughts({message("thinking", "alpha", 3)}, 60));
  EXPECT_EQ(one, (Lines{"◌  THINKING   chain-12 · 3", "│ alpha"}));
  // The range runs from the first thought to the last, 3-7, whatever lies between. A bare bar
  // separates two thoughts, and a line break inside one thought gives another row without a
  // separator.
  const Lines three = shown(renderTimelineThoughts(
      {message("thinking", "alpha", 3), message("thinking", "  ", 4), message("thinking", "beta\ngamma", 7)}, 60));
  // The blank thought adds nothing, not even a separator.
  EXPECT_EQ(three, (Lines{"◌  THINKING   chain-12 · 3-7", "│ alpha", "│", "│ beta", "│ gamma"}));
  const Lines styled = renderTimelineThoughts({message("thinking", "alpha", 3)}, 60);
  // The rows are joined before decoding, so grid row 0 is the header and row 1 is the first line
  // of the thought.
  const text::CellGrid g = text::decodeCells(text::joinLines(styled));
  EXPECT_EQ(cellOf(g, 0, "THINKING").foreground, SgrColor::of(colorMuted));
  EXPECT_TRUE(cellOf(g, 0, "THINKING").bold);
  EXPECT_EQ(cellOf(g, 1, "│").foreground, SgrColor::of(colorBorder));
  EXPECT_EQ(cellOf(g, 1, "alpha").foreground, SgrColor::of(colorMuted));
  // A long sequence does not widen the header: 17 cells of text and three dots fill the 20.
  EXPECT_EQ(shown(renderTimelineThoughts({message("thinking", "x", 123456789)}, 20))[0], "◌  THINKING   cha...");
}

TEST_F(TimelineEntries, SummaryFoldsItsText) {
  // The id "sum-1" gives the key "summary:sum-1", under which the entry is opened, focused and
  // hit.
  protocol::Node n = node("summary", {{"summary", "First line\nsecond line"}, {"span_start_sequence", 12.0},
                                      {"span_end_sequence", 48.0}},
                          50, "sum-1");
  // The count sits in the metadata while the two sequences sit in the content, so the header has
  // to gather its span from both places.
  n.Metadata.set("span_node_count", 37.0);
  // Nothing is open or focused here. The folded row ends with a preview, which is the first line
  // of the text.
  const timelineLines folded = renderTimelineSummaryNode(80, {}, "", n);
  EXPECT_EQ(shown(folded.lines), (Lines{"│ ◈  COMPRESSED   nodes 12-48 · 37 folded   ▸ summary   First line"}));
  EXPECT_EQ(folded.hits, (std::vector<relativeTimelineHit>{{"summary:sum-1", 0, 0}}));
  const text::CellGrid g = text::decodeCells(folded.lines[0]);
  EXPECT_EQ(cellOf(g, 0, "│").foreground, SgrColor::of(colorBorder));
  EXPECT_EQ(cellOf(g, 0, "COMPRESSED").foreground, SgrColor::of(colorPurple));
  EXPECT_EQ(cellOf(g, 0, "nodes").foreground, SgrColor::of(colorMuted));
  EXPECT_EQ(cellOf(g, 0, "▸").foreground, SgrColor::of(colorDim));

  // Once open, the row drops the preview and turns its arrow, since the whole text now stands
  // below it.
  const timelineLines open = renderTimelineSummaryNode(80, {{"summary:sum-1", true}}, "summary:sum-1", n);
  EXPECT_EQ(shown(open.lines), (Lines{"│ ◈  COMPRESSED   nodes 12-48 · 37 folded   ▾ summary", "  │ First line",
                                      "  │ second line"}));
  // `EndLine` is inclusive: the header is row 0 and the two text rows are 1 and 2, so a hit on the
  // body belongs to the same key as one on the header.
  EXPECT_EQ(open.hits, (std::vector<relativeTimelineHit>{{"summary:sum-1", 0, 2}}));
  const text::CellGrid og = text::decodeCells(text::joinLines(open.lines));
  EXPECT_EQ(cellOf(og, 0, "│").foreground, SgrColor::of(colorAccent));  // focused
  EXPECT_EQ(cellOf(og, 1, "First").foreground, SgrColor::of(colorMuted));

  // An empty text still gives the header and its hit; a clock is the meta.
  protocol::Node empty = node("summary", {}, 9);
  // The checks below compare the start and the end of the row and leave out the clock's text
  // between them.
  empty.CreatedAt = "2025-01-01T00:00:00Z";
  const timelineLines bare = renderTimelineSummaryNode(80, {}, "", empty);
  // Stops the test here if no row came back, because the checks below read row 0.
  ASSERT_EQ(bare.lines.size(), 1u);
  EXPECT_TRUE(shown(bare.lines)[0].starts_with("│ ◈  COMPRESSED   ")) << shown(bare.lines)[0];
  EXPECT_TRUE(shown(bare.lines)[0].ends_with("   ▸ summary")) << shown(bare.lines)[0];
  // No id is passed for this node, and its key is then made of the full chain id and the sequence.
  EXPECT_EQ(bare.hits, (std::vector<relativeTimelineHit>{{"summary:chain-1234567890:9", 0, 0}}));
}

// Each value is looked up on its own in content and metadata, and a part that can't be completed
// is left out of the text rather than shown half.
TEST_F(TimelineEntries, SummarySpanParts) {
  struct Case {
    Object content;
    Object metadata;
    std::string want;
  };
  // A start without an end gives no range. The text "3" counts as a number, and it pairs with an
  // end taken from the metadata to give "nodes 3-9". An empty text in the content does not hide
  // the metadata's value, so the count becomes 4.
  const Case cases[] = {
      {{{"span_start_sequence", 12.0}, {"span_end_sequence", 48.0}, {"span_node_count", 37.0}}, {},
       "nodes 12-48 · 37 folded"},
      {{{"span_node_count", 37.0}}, {}, "37 folded"},
      {{{"span_start_sequence", 12.0}}, {}, ""},
      {{{"span_start_sequence", "3"}}, {{"span_end_sequence", 9.0}}, "nodes 3-9"},
      {{{"span_node_count", ""}}, {{"span_node_count", 4.0}}, "4 folded"},
      {{}, {}, ""},
  };
  for (const Case& c : cases) {
    protocol::Node n = node("summary", c.content, 1);
    // Replaces the whole metadata, so only the case's own values can reach the span.
    n.Metadata = c.metadata;
    EXPECT_EQ(timelineSummarySpan(n), c.want) << base::json::Value(c.content).dump();
  }
}

TEST_F(TimelineEntries, MessageLineCounts) {
  // Blank text counts as 0, and blank lines at the start and end are dropped, so
  // "\n\none\ntwo\n\n" is 2. A blank line in the middle counts, which makes "a\n\nb" 3, and "\r\n"
  // is one break.
  const std::pair<std::string, int> cases[] = {
      {"", 0}, {" \n\t", 0}, {"one", 1}, {"one\ntwo", 2}, {"one\r\ntwo", 2}, {"\n\none\ntwo\n\n", 2}, {"a\n\nb", 3},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(messageLineCount(text), want) << text;
}

// The steps change one node in turn, so each expectation depends on what the earlier steps left in
// it. A metadata id wins when it is text with something in it; otherwise the raw data's id is
// used, and both are trimmed.
TEST_F(TimelineEntries, RoutedFromChain) {
  protocol::Node n = message("perception", "x");
  EXPECT_EQ(routedFromChain(n), "");
  n.Metadata.set("routed_from_chain_id", 12.0);  // not a text
  n.Content.set("raw_data", Object{{"_routed", Object{{"from_chain_id", " raw "}}}});
  EXPECT_EQ(routedFromChain(n), "raw");
  // A blank text counts as missing, so the lookup goes on to the raw data just as it did for the
  // number.
  n.Metadata.set("routed_from_chain_id", "  ");
  EXPECT_EQ(routedFromChain(n), "raw");
  n.Metadata.set("routed_from_chain_id", " meta ");
  EXPECT_EQ(routedFromChain(n), "meta");
  // With the metadata gone only the raw route is left, and a `_routed` that is not an object gives
  // an empty id instead of an error.
  n.Metadata = {};
  n.Content.set("raw_data", Object{{"_routed", "not an object"}});
  EXPECT_EQ(routedFromChain(n), "");
}

// One system event folded, then open, as plain lines with its hits.
struct systemCase {
  std::string name;
  Object content;
  Lines folded;
  Lines open;  // empty: fixed, the same lines and no hit
};

// Each case is drawn twice, folded and open, because an event is either fixed, with its body
// always shown, or foldable, with one row and a preview until its key is open.
TEST_F(TimelineEntries, SystemEventsByKind) {
  // At width 100 the bodies wrap at 96 cells.
  const std::string m96(96, 'm');
  // Event names match in either case and with a dot or an underscore. A child id turns CHAIN
  // FINISHED into SUBAGENT FINISHED and is shown by its first 8 bytes. A chain message stays fixed
  // up to two lines and 180 characters, the break included: 89 + 1 + 90 is 180. One character
  // more, or a third line, makes it foldable. Its open body of 181 characters wraps into 96 and
  // 85, and its preview is cut to 33 characters and three dots.
  const systemCase cases[] = {
      {"closed, written in capitals",
       {{"event_type", "Chain.Closed"}, {"child_chain_id", "child-123456"}, {"reason", "done here"}},
       {"│ ○  CHAIN CLOSED   child-12   chain-12 · 5   done here", "  │ done here"},
       {}},
      {"closed by chain id, summary as reason",
       {{"event", "chain_closed"}, {"chain_id", "c-9"}, {"summary", "closed\nbecause"}},
       {"│ ○  CHAIN CLOSED   c-9   chain-12 · 5   closed", "  │ closed", "  │ because"},
       {}},
      {"finished without a child",
       {{"event_type", "chain.finished"}, {"result_summary", "all good"}},
       {"│ ✓  CHAIN FINISHED   chain-12 · 5   ▸ summary   all good"},
       {"│ ✓  CHAIN FINISHED   chain-12 · 5   ▾ summary", "  │ all good"}},
      {"subagent finished with purpose and summary",
       {{"event_type", "chain_finished"},
        {"child_chain_id", "kid-0123456789"},
        {"child_chain_purpose", "Find the bug"},
        {"summary", "Found it"}},
       {"│ ✓  SUBAGENT FINISHED   kid-0123   chain-12 · 5   ▸ summary   Found it"},
       {"│ ✓  SUBAGENT FINISHED   kid-0123   chain-12 · 5   ▾ summary", "  │ Find the bug", "  │", "  │ Found it"}},
      {"finished with a purpose only",
       {{"event_type", "chain.finished"}, {"child_chain_purpose", "Purpose only"}},
       {"│ ✓  CHAIN FINISHED   chain-12 · 5   ▸ summary   Purpose only"},
       {"│ ✓  CHAIN FINISHED   chain-12 · 5   ▾ summary", "  │ Purpose only"}},
      {"chain started",
       {{"event_type", "child_chain_init"}, {"purpose", "Read the docs"}},
       {"│ ◆  CHAIN STARTED   chain-12 · 5   Read the docs", "  │ Read the docs"},
       {}},
      {"subagent spawned, purpose cut to two lines",
       {{"event_type", "child_chain_spawned"}, {"child", "spawn-12345"}, {"purpose", "one\ntwo\nthree"}},
       {"│ ◆  SUBAGENT SPAWNED   spawn-12   chain-12 · 5   one", "  │ one", "  │ ... 2 line(s) folded"},
       {}},
      {"chain message of two lines and 180 characters, without sender or type",
       {{"event_type", "chain_message_received"}, {"message", std::string(89, 'a') + "\n" + std::string(90, 'b')}},
       {"│ ◈  CHAIN MESSAGE   from  · info   chain-12 · 5", "  │ " + std::string(89, 'a'),
        "  │ " + std::string(90, 'b')},
       {}},
      {"chain message of 180 characters on one line",
       {{"event_type", "chain_message_received"},
        {"from_chain_id", "sender-99999"},
        {"message", std::string(180, 'm')}},
       {"│ ◈  CHAIN MESSAGE   from sender-9 · info   chain-12 · 5", "  │ " + m96, "  │ " + std::string(84, 'm')},
       {}},
      {"chain message of 181 characters",
       {{"event_type", "chain_message_received"}, {"message_type", "note"}, {"message", std::string(181, 'm')}},
       {"│ ◈  CHAIN MESSAGE   from  · note   chain-12 · 5   ▸ message   " + std::string(33, 'm') + "..."},
       {"│ ◈  CHAIN MESSAGE   from  · note   chain-12 · 5   ▾ message", "  │ " + m96, "  │ " + std::string(85, 'm')}},
      {"chain message of three lines",
       {{"event_type", "chain_message_received"}, {"message", "a\r\nb\nc"}},
       {"│ ◈  CHAIN MESSAGE   from  · info   chain-12 · 5   ▸ message   a"},
       {"│ ◈  CHAIN MESSAGE   from  · info   chain-12 · 5   ▾ message", "  │ a", "  │ b", "  │ c"}},
      {"short generic event",
       {{"event_type", "Something_Else"}, {"message", "heads up"}},
       {"│ ○  SYSTEM   chain-12 · 5", "  │ heads up"},
       {}},
      {"long generic event",
       {{"message", "first\nsecond\nthird"}},
       {"│ ○  SYSTEM   chain-12 · 5   ▸ details   first"},
       {"│ ○  SYSTEM   chain-12 · 5   ▾ details", "  │ first", "  │ second", "  │ third"}},
  };
  for (const systemCase& c : cases) {
    const protocol::Node n = entrySystemNode(c.content);
    const timelineLines folded = renderSystemTimelineNode(100, {}, "", n);
    EXPECT_EQ(shown(folded.lines), c.folded) << c.name;
    // The key is both open and focused here, so one render shows the open body and the accent bar,
    // or that a fixed event ignores both.
    const timelineLines open = renderSystemTimelineNode(100, {{"system:sys-5", true}}, "system:sys-5", n);
    // An empty `open` marks a fixed event: it must give no hit in either render, and opening its
    // key must not change a row.
    if (c.open.empty()) {
      EXPECT_TRUE(folded.hits.empty()) << c.name;
      EXPECT_EQ(shown(open.lines), c.folded) << c.name;
      EXPECT_TRUE(open.hits.empty()) << c.name;
      // A fixed entry is never focused.
      EXPECT_EQ(text::decodeCells(open.lines[0]).at(0, 0).foreground, SgrColor::of(colorBorder)) << c.name;
    } else {
      EXPECT_EQ(folded.hits, (std::vector<relativeTimelineHit>{{"system:sys-5", 0, 0}})) << c.name;
      EXPECT_EQ(shown(open.lines), c.open) << c.name;
      // The last row's index, because a hit's end is inclusive: an open entry of four rows spans 0
      // to 3.
      const auto last = static_cast<int64_t>(open.lines.size()) - 1;
      EXPECT_EQ(open.hits, (std::vector<relativeTimelineHit>{{"system:sys-5", 0, last}})) << c.name;
      EXPECT_EQ(text::decodeCells(open.lines[0]).at(0, 0).foreground, SgrColor::of(colorAccent)) << c.name;
    }
  }
}

// Covers the title and body colour of the fixed events, then those of a finished chain, which has
// to be opened before its body is drawn.
TEST_F(TimelineEntries, SystemEventColours) {
  struct Case {
    Object content;
    std::string title;
    text::Color title_color;
    text::Color body_color;
  };
  // The chain message is the one fixed event whose body has the normal text colour; the other
  // bodies are muted. An unknown type falls back to the SYSTEM title.
  const Case cases[] = {
      {{{"event_type", "chain.closed"}, {"reason", "why"}}, "CHAIN CLOSED", colorDim, colorMuted},
      {{{"event_type", "child_chain_init"}, {"purpose", "why"}}, "CHAIN STARTED", colorPurple, colorMuted},
      {{{"event_type", "child_chain_spawned"}, {"purpose", "why"}}, "SUBAGENT SPAWNED", colorPurple, colorMuted},
      {{{"event_type", "chain_message_received"}, {"message", "why"}}, "CHAIN MESSAGE", colorBlue, colorText},
      {{{"event_type", "other"}, {"message", "why"}}, "SYSTEM", colorPurple, colorMuted},
  };
  for (const Case& c : cases) {
    const timelineLines r = renderSystemTimelineNode(60, {}, "", entrySystemNode(c.content));
    // Each body is one short line, so header and body make two rows. The test stops here
    // otherwise, since row 1 is read below.
    ASSERT_EQ(r.lines.size(), 2u) << c.title;
    const text::CellGrid g = text::decodeCells(text::joinLines(r.lines));
    EXPECT_EQ(cellOf(g, 0, c.title).foreground, SgrColor::of(c.title_color)) << c.title;
    EXPECT_TRUE(cellOf(g, 0, c.title).bold) << c.title;
    EXPECT_EQ(cellOf(g, 1, "why").foreground, SgrColor::of(c.body_color)) << c.title;
    EXPECT_EQ(cellOf(g, 1, "│").foreground, SgrColor::of(colorBorder)) << c.title;
  }
  // The foldable entries open in the text colour.
  const timelineLines finished = renderSystemTimelineNode(
      60, {{"system:sys-5", true}}, "", entrySystemNode({{"event_type", "chain.finished"}, {"summary", "why"}}));
  const text::CellGrid g = text::decodeCells(text::joinLines(finished.lines));
  EXPECT_EQ(cellOf(g, 0, "CHAIN FINISHED").foreground, SgrColor::of(colorGreen));
  EXPECT_EQ(cellOf(g, 1, "why").foreground, SgrColor::of(colorText));
}

TEST_F(TimelineEntries, WorkspaceContextIsOneDimLine) {
  const protocol::Node context = entrySystemNode({{"event_type", "ozmira_code_context"}});
  const timelineLines r = renderSystemTimelineNode(60, {}, "", context);
  // This event has no bar and no body, just a marker, a fixed text and the chain with its
  // sequence.
  EXPECT_EQ(shown(r.lines), (Lines{"·  workspace context attached   chain-12 · 5"}));
  // Without a hit there is nothing to unfold or focus.
  EXPECT_TRUE(r.hits.empty());
  EXPECT_EQ(text::decodeCells(r.lines[0]).at(0, 0).foreground, SgrColor::of(colorDim));
  // The row is cut as a whole, 17 cells and three dots, so the chain and sequence are lost first.
  const timelineLines narrow = renderSystemTimelineNode(20, {}, "", context);
  EXPECT_EQ(shown(narrow.lines), (Lines{"·  workspace cont..."}));
}

TEST_F(TimelineEntries, BlankGenericEventDrawsNothing) {
  const protocol::Node blank = entrySystemNode({{"message", " \n "}});
  // The key is open, which shows that a blank message is dropped before folding is considered:
  // neither a header nor a hit remains.
  const timelineLines r = renderSystemTimelineNode(60, {{"system:sys-5", true}}, "", blank);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_TRUE(r.hits.empty());
}

TEST_F(TimelineEntries, HeaderTextsFromTheRuntimeAreSanitised) {
  // The id is shortened to 8 bytes before its escape is removed. Those bytes are "ab", the five of
  // the colour escape and "c", which leaves "abc". In the reason, the title escape disappears with
  // its text and its closing bell, and the tab comes out as four spaces.
  const protocol::Node n = entrySystemNode({{"event_type", "chain.closed"},
                                  {"child_chain_id", "ab\x1b[31mcdefgh"},
                                  {"reason", "evil\x1b]0;title\x07\treason"}});
  const timelineLines r = renderSystemTimelineNode(80, {}, "", n);
  for (const auto& line : r.lines) {
    // The renderer's own styling also uses escapes, so they are stripped first; one that is still
    // there would have come from the node's text.
    EXPECT_EQ(text::strip(line).find('\x1b'), std::string::npos);
    EXPECT_EQ(line.find('\t'), std::string::npos);
    EXPECT_EQ(line.find('\x07'), std::string::npos);
  }
  EXPECT_EQ(shown(r.lines)[0], "│ ○  CHAIN CLOSED   abc   chain-12 · 5   evil    reason");
}

// One finished command: the fields added to the node, the single folded row expected and the
// colour of its title.
struct completionCase {
  std::string name;
  Object content;
  std::string header;
  text::Color color;
};

TEST_F(TimelineEntries, CommandCompletionStatus) {
  // Without a status the exit code decides, as a number or as text, and without either the command
  // counts as a success. "Successful" and "SUCCESS" pass in any case, but "succeeded" does not. A
  // success previews the first line of its output unless that line just repeats the status; the
  // failed cases show no preview. Numbers for duration and session are left out of the subtitle,
  // where only texts appear.
  const completionCase cases[] = {
      {"no status, no exit code", {}, "│ ✓  TERMINAL DONE   make   chain-12 · 5   ▸ success", colorGreen},
      {"no status, exit 2", {{"exit_code", 2.0}}, "│ !  TERMINAL DONE   make   chain-12 · 5   ▸ exit 2", colorRed},
      {"exit code as text", {{"exit_code", "2"}, {"output", "boom"}},
       "│ !  TERMINAL DONE   make   chain-12 · 5   ▸ exit 2", colorRed},
      {"Successful", {{"status", "Successful"}, {"output", "built"}},
       "│ ✓  TERMINAL DONE   make   chain-12 · 5   ▸ Successful   built", colorGreen},
      {"SUCCESS in capitals", {{"status", "SUCCESS"}}, "│ ✓  TERMINAL DONE   make   chain-12 · 5   ▸ success",
       colorGreen},
      {"succeeded is no success", {{"status", "succeeded"}, {"output", "x"}},
       "│ !  TERMINAL DONE   make   chain-12 · 5   ▸ succeeded", colorRed},
      {"output reading the word", {{"output_summary", "success\nmore"}},
       "│ ✓  TERMINAL DONE   make   chain-12 · 5   ▸ success", colorGreen},
      {"numbers for duration and session", {{"duration", 3.0}, {"session_id", 7.0}, {"result", "ok"}},
       "│ ✓  TERMINAL DONE   make   chain-12 · 5   ▸ success   ok", colorGreen},
      {"session and duration", {{"session_id", "sess-0123456789"}, {"duration", "1.5s"}},
       "│ ✓  TERMINAL DONE   make · sess-012 · 1.5s   chain-12 · 5   ▸ success", colorGreen},
  };
  for (const completionCase& c : cases) {
    // The table is const, so each case fills in a copy with the event type and the command that
    // all of them share.
    Object content = c.content;
    content["event_type"] = "terminal_complete";
    content["command"] = "make";
    const timelineLines r = renderSystemTimelineNode(100, {}, "", entrySystemNode(content));
    EXPECT_EQ(shown(r.lines), (Lines{c.header})) << c.name;
    // The row is foldable even when there is no output, since the command itself can be shown in
    // the body.
    EXPECT_EQ(r.hits, (std::vector<relativeTimelineHit>{{"system:sys-5", 0, 0}})) << c.name;
    EXPECT_EQ(cellOf(text::decodeCells(r.lines[0]), 0, "TERMINAL").foreground, SgrColor::of(c.color)) << c.name;
  }
}

TEST_F(TimelineEntries, CommandCompletionOpened) {
  // Uses `cmd` and `command_complete` where the table above uses `command` and
  // `terminal_complete`; both spellings lead to the same entry.
  const protocol::Node n = entrySystemNode({{"event_type", "command_complete"},
                                  {"cmd", "npm test\n--watch"},
                                  {"session_id", "sess-0123456789"},
                                  {"status", "success"},
                                  {"output", "12 passed"}});
  // Calls the command renderer directly, without the dispatch by event type, and still gets the
  // key "system:sys-5".
  const timelineLines open = renderCommandCompleteTimelineNode(80, {{"system:sys-5", true}}, "", n);
  // The header shortens what the body gives in full: the command's first line against both lines,
  // and 8 bytes of the session id against all of it. Bare bars separate command, details and
  // output.
  EXPECT_EQ(shown(open.lines),
            (Lines{"│ ✓  TERMINAL DONE   npm test · sess-012   chain-12 · 5   ▾ success", "  │ Command: npm test",
                   "  │ --watch", "  │", "  │ Session: sess-0123456789 · Status: success", "  │", "  │ 12 passed"}));
  // Seven rows, from 0 to 6, the separators included.
  EXPECT_EQ(open.hits, (std::vector<relativeTimelineHit>{{"system:sys-5", 0, 6}}));
  // Without a command the subtitle names a background command.
  const protocol::Node unnamed = entrySystemNode({{"event", "command_complete"}});
  const timelineLines bare = renderCommandCompleteTimelineNode(80, {}, "", unnamed);
  EXPECT_EQ(shown(bare.lines), (Lines{"│ ✓  TERMINAL DONE   background command   chain-12 · 5   ▸ success"}));
}

TEST_F(TimelineEntries, OpenBodiesStopAt120Lines) {
  std::string many;
  // Each line ends in a break, the last one too, and that final break does not count as another
  // line: the text has 200.
  for (int i = 0; i < 200; ++i) many += "line " + std::to_string(i) + "\n";
  const timelineLines summary =
      renderTimelineSummaryNode(60, {{"summary:s", true}}, "", node("summary", {{"summary", many}}, 1, "s"));
  // One header, 120 body lines and the row that tells how many are left: 200 - 120 = 80.
  ASSERT_EQ(summary.lines.size(), 1u + 121u);
  EXPECT_EQ(shown(summary.lines).back(), "  │ ... 80 more line(s) folded");
  const protocol::Node finished = entrySystemNode({{"event_type", "chain.finished"}, {"summary", many}});
  const timelineLines system = renderSystemTimelineNode(60, {{"system:sys-5", true}}, "", finished);
  EXPECT_EQ(system.lines.size(), 1u + 121u);
  // The hit covers the folded notice as well: 122 rows end at index 121.
  EXPECT_EQ(system.hits.back().EndLine, 121);
}

TEST_F(TimelineEntries, EveryLineFitsItsWidth) {
  // Mixes characters two cells wide, a run too long for any tested width and escapes that take no
  // cell, so counting bytes or characters instead of cells would show.
  const std::string wide = "日本語 " + std::string(300, 'x') + " \x1b[1mbold\x1b[0m";
  // The system nodes share the default id, so the single open key below unfolds each of them that
  // can fold.
  const std::vector<protocol::Node> nodes{
      message("perception", wide, 1),
      message("transmission", "| a | b |\n|---|---|\n| " + wide + " | 2 |\n```go\n" + wide + "\n```", 2),
      entrySystemNode({{"event_type", "chain.finished"}, {"child_chain_id", wide}, {"summary", wide}}),
      entrySystemNode({{"event_type", "chain_message_received"}, {"from_chain_id", wide}, {"message", wide}}),
      entrySystemNode({{"event_type", "command_complete"}, {"command", wide}, {"duration", wide}, {"output", wide}}),
      entrySystemNode({{"event_type", "ozmira_code_context"}}),
      node("summary", {{"summary", wide}, {"span_node_count", wide}}, 3, "s"),
  };
  std::map<std::string, bool> open{{"system:sys-5", true}, {"summary:s", true}};
  // 20 is narrow enough to cut headers, and the odd widths make a two-cell character meet the edge
  // at a different place.
  for (int width : {20, 21, 33, 80}) {
    for (const auto& n : nodes) {
      Lines lines;
      if (n.NodeType == "system") {
        lines = renderSystemTimelineNode(width, open, "", n).lines;
      } else if (n.NodeType == "summary") {
        lines = renderTimelineSummaryNode(width, open, "", n).lines;
      } else {
        lines = renderRegularTimelineNode(width, n);
      }
      for (const auto& line : lines) EXPECT_LE(text::stringWidth(line), width) << width << ": " << text::strip(line);
    }
    // Thoughts are drawn from a list with a shared header, so they can't go through the loop over
    // single nodes.
    for (const auto& line : renderTimelineThoughts({message("thinking", wide, 4)}, width)) {
      EXPECT_LE(text::stringWidth(line), width) << width << ": " << text::strip(line);
    }
  }
}

}  // namespace
}  // namespace ozmira::tui
