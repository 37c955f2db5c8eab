// A whole conversation with every kind of entry, rendered as the timeline
// shows it: full and compact, folded and with every entry open, at two
// widths.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "text/escape.h"
#include "text/lines.h"
#include "tui/timeline/timeline.h"
#include "tui/timeline/timeline_test_support.h"

namespace ozmira::tui {
namespace {

using namespace timeline_testing;
using base::json::Object;
using Lines = std::vector<std::string>;

// The shared input of the golden tests, numbered 1 to 13 in sequence. These numbers appear in the
// expected headers, as in "chain-12 · 6", so inserting or renumbering a node means updating the
// expected rows as well.
std::vector<protocol::Node> conversationOfEveryEntry() {
  // Builds a system node whose id comes from its sequence, such as "sys-6", so that no two of them
  // share an id.
  auto sys = [](int64_t sequence, Object content) {
    return node("system", std::move(content), sequence, "sys-" + std::to_string(sequence));
  };
  // The nodes are picked to reach different branches. The two thoughts in a row become one run,
  // "2-3", and the call and result sharing "r1" become one READ entry. The chain message has three
  // lines, one more than a short text may have, so it folds. The command has exit code 0 and no
  // status, which makes it a success. The last node has no event type and falls through to the
  // plain SYSTEM entry.
  return {
      message("perception", "Add a --verbose flag", 1),
      message("thinking", "Look at the flag parser.", 2),
      message("thinking", "Then the usage text.", 3),
      call("read_file", "r1", {{"path", "/src/cli/flags.go"}}, 4),
      result("read_file", "r1", "package cli", 5),
      sys(6, {{"event_type", "child_chain_spawned"}, {"child", "child-0001"}, {"purpose", "Update the docs"}}),
      sys(7, {{"event_type", "chain_message_received"},
              {"from_chain_id", "child-0001"},
              {"message", "Docs done:\n- README\n- usage"}}),
      commandDone("go build ./...", 8, {{"exit_code", 0.0}, {"output", "ok"}}),
      message("transmission", "Added **--verbose**.\n\n```go\nflag.Bool(\"verbose\", false, \"\")\n```", 9),
      sys(10, {{"event_type", "chain.finished"},
               {"child_chain_id", "child-0001"},
               {"child_chain_purpose", "Update the docs"},
               {"summary", "README and usage updated."}}),
      node("summary", {{"summary", "Turn one: flag added."}, {"span_node_count", 9.0}}, 11, "sum-11"),
      sys(12, {{"event_type", "ozmira_code_context"}}),
      sys(13, {{"message", "Model switched"}}),
  };
}

// The rendered text as plain lines without the blanks that end them.
Lines goldenPlainLines(const std::string& text) {
  Lines out;
  // Escapes are removed so the expectations compare text and layout, not colors. The result has a
  // name because the loop below reads views of it.
  const std::string stripped = text::strip(text);
  for (std::string_view line : text::splitLines(stripped)) {
    // Trailing blanks are dropped because padding cannot be seen in an expected row: the bar row
    // between two thoughts is "│ " when rendered and "│" here.
    std::string s(line);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    out.push_back(std::move(s));
  }
  return out;
}

// The lines with every expandable entry of a first render opened.
Lines goldenOpenLines(const std::vector<protocol::Node>& nodes, int width, timelineViewMode view) {
  // Renders twice. The first pass, with nothing open, collects the key of every hit, and the
  // second draws with all those keys set to true. This works only as long as an entry keeps the
  // same key whether folded or open. Entries without a hit, such as thoughts and fixed events,
  // look the same in both passes.
  std::map<std::string, bool> open;
  // The loop reads the `hits` member of a temporary directly, which keeps the whole result alive
  // until the loop ends.
  for (const auto& hit : renderTimelineStateMode(nodes, width, {}, "", "", view).hits) open[hit.Key] = true;
  return goldenPlainLines(renderTimelineStateMode(nodes, width, open, "", "", view).text);
}

// The empty map leaves every entry folded, and the empty strings leave none focused.
Lines goldenFoldedLines(const std::vector<protocol::Node>& nodes, int width, timelineViewMode view) {
  return goldenPlainLines(renderTimelineStateMode(nodes, width, {}, "", "", view).text);
}

// The code box is 70 cells wide, which is regularBodyWidth(72). Foldable headers are cut when
// their preview does not fit: CHAIN MESSAGE needs 68 cells up to its toggle, so the dots take the
// place of "Docs done:" and end the row at 71. SUBAGENT SPAWNED is fixed, so its purpose shows
// both in the header and in the body.
TEST(TimelineEntriesGolden, FullViewFoldedAt72) {
  const Lines want{
      "●  YOU   chain-12 · 1",
      "Add a --verbose flag",
      "",
      "◌  THINKING   chain-12 · 2-3",
      "│ Look at the flag parser.",
      "│",
      "│ Then the usage text.",
      "",
      "│ ✓  READ   cli/flags.go   ▸ result",
      "",
      "│ ◆  SUBAGENT SPAWNED   child-00   chain-12 · 6   Update the docs",
      "  │ Update the docs",
      "",
      "│ ◈  CHAIN MESSAGE   from child-00 · info   chain-12 · 7   ▸ message...",
      "",
      "│ ✓  TERMINAL DONE   go build ./...   chain-12 · 8   ▸ success   ok",
      "",
      "●  OZMIRA   chain-12 · 9",
      "Added --verbose.",
      "",
      "╭─ go ───────────────────────────────────────────────────────────────╮",
      "│ flag.Bool(\"verbose\", false, \"\")                                    │",
      "╰────────────────────────────────────────────────────────────────────╯",
      "",
      "│ ✓  SUBAGENT FINISHED   child-00   chain-12 · 10   ▸ summary   READ...",
      "",
      "│ ◈  COMPRESSED   9 folded   ▸ summary   Turn one: flag added.",
      "",
      "·  workspace context attached   chain-12 · 12",
      "",
      "│ ○  SYSTEM   chain-12 · 13",
      "  │ Model switched",
  };
  EXPECT_EQ(goldenFoldedLines(conversationOfEveryEntry(), 72, timelineViewFull), want);
}

// Opening turns ▸ into ▾, drops the previews and adds the bodies, so CHAIN MESSAGE now fits
// without dots. The bare "  │" rows are the blank lines between joined paragraphs, as between
// command, status and output. The fixed entries are the same as in the folded view.
TEST(TimelineEntriesGolden, FullViewOpenAt72) {
  const Lines want{
      "●  YOU   chain-12 · 1",
      "Add a --verbose flag",
      "",
      "◌  THINKING   chain-12 · 2-3",
      "│ Look at the flag parser.",
      "│",
      "│ Then the usage text.",
      "",
      "│ ✓  READ   cli/flags.go   ▾ result",
      "  │ INPUT",
      "  │ /src/cli/flags.go",
      "  │ RESULT",
      "  │ package cli",
      "",
      "│ ◆  SUBAGENT SPAWNED   child-00   chain-12 · 6   Update the docs",
      "  │ Update the docs",
      "",
      "│ ◈  CHAIN MESSAGE   from child-00 · info   chain-12 · 7   ▾ message",
      "  │ Docs done:",
      "  │ • README",
      "  │ • usage",
      "",
      "│ ✓  TERMINAL DONE   go build ./...   chain-12 · 8   ▾ success",
      "  │ Command: go build ./...",
      "  │",
      "  │ Status: success",
      "  │",
      "  │ ok",
      "",
      "●  OZMIRA   chain-12 · 9",
      "Added --verbose.",
      "",
      "╭─ go ───────────────────────────────────────────────────────────────╮",
      "│ flag.Bool(\"verbose\", false, \"\")                                    │",
      "╰────────────────────────────────────────────────────────────────────╯",
      "",
      "│ ✓  SUBAGENT FINISHED   child-00   chain-12 · 10   ▾ summary",
      "  │ Update the docs",
      "  │",
      "  │ README and usage updated.",
      "",
      "│ ◈  COMPRESSED   9 folded   ▾ summary",
      "  │ Turn one: flag added.",
      "",
      "·  workspace context attached   chain-12 · 12",
      "",
      "│ ○  SYSTEM   chain-12 · 13",
      "  │ Model switched",
  };
  EXPECT_EQ(goldenOpenLines(conversationOfEveryEntry(), 72, timelineViewFull), want);
}

// The compact view keeps the messages of both sides and the compression summary; the thoughts, the
// tool call and the system events of this conversation are gone.
TEST(TimelineEntriesGolden, CompactViewFoldedAt72) {
  const Lines want{
      "●  YOU   chain-12 · 1",
      "Add a --verbose flag",
      "",
      "●  OZMIRA   chain-12 · 9",
      "Added --verbose.",
      "",
      "╭─ go ───────────────────────────────────────────────────────────────╮",
      "│ flag.Bool(\"verbose\", false, \"\")                                    │",
      "╰────────────────────────────────────────────────────────────────────╯",
      "",
      "│ ◈  COMPRESSED   9 folded   ▸ summary   Turn one: flag added.",
  };
  EXPECT_EQ(goldenFoldedLines(conversationOfEveryEntry(), 72, timelineViewCompact), want);
}

// The keys to open come from a compact render too, so the summary is the one entry that changes
// here.
TEST(TimelineEntriesGolden, CompactViewOpenAt72) {
  const Lines want{
      "●  YOU   chain-12 · 1",
      "Add a --verbose flag",
      "",
      "●  OZMIRA   chain-12 · 9",
      "Added --verbose.",
      "",
      "╭─ go ───────────────────────────────────────────────────────────────╮",
      "│ flag.Bool(\"verbose\", false, \"\")                                    │",
      "╰────────────────────────────────────────────────────────────────────╯",
      "",
      "│ ◈  COMPRESSED   9 folded   ▾ summary",
      "  │ Turn one: flag added.",
  };
  EXPECT_EQ(goldenOpenLines(conversationOfEveryEntry(), 72, timelineViewCompact), want);
}

// At this width the cut reaches into the meta and subtitle. Foldable and fixed system headers end
// at 39 cells with their dots, as in "child-00   c...", while the workspace row uses all 40. The
// code box shrinks to 38 cells.
TEST(TimelineEntriesGolden, FullViewFoldedAt40) {
  const Lines want{
      "●  YOU   chain-12 · 1",
      "Add a --verbose flag",
      "",
      "◌  THINKING   chain-12 · 2-3",
      "│ Look at the flag parser.",
      "│",
      "│ Then the usage text.",
      "",
      "│ ✓  READ   cli/flags.go   ▸ result",
      "",
      "│ ◆  SUBAGENT SPAWNED   child-00   c...",
      "  │ Update the docs",
      "",
      "│ ◈  CHAIN MESSAGE   from child-00 ·...",
      "",
      "│ ✓  TERMINAL DONE   go build ./... ...",
      "",
      "●  OZMIRA   chain-12 · 9",
      "Added --verbose.",
      "",
      "╭─ go ───────────────────────────────╮",
      "│ flag.Bool(\"verbose\", false, \"\")    │",
      "╰────────────────────────────────────╯",
      "",
      "│ ✓  SUBAGENT FINISHED   child-00   ...",
      "",
      "│ ◈  COMPRESSED   9 folded   ▸ summa...",
      "",
      "·  workspace context attached   chain...",
      "",
      "│ ○  SYSTEM   chain-12 · 13",
      "  │ Model switched",
  };
  EXPECT_EQ(goldenFoldedLines(conversationOfEveryEntry(), 40, timelineViewFull), want);
}

// Cut headers can hide the toggle altogether, as for CHAIN MESSAGE, yet their bodies still open,
// because opening goes by key and not by what the row shows. COMPRESSED is whole again: without
// its preview it needs only 38 cells.
TEST(TimelineEntriesGolden, FullViewOpenAt40) {
  const Lines want{
      "●  YOU   chain-12 · 1",
      "Add a --verbose flag",
      "",
      "◌  THINKING   chain-12 · 2-3",
      "│ Look at the flag parser.",
      "│",
      "│ Then the usage text.",
      "",
      "│ ✓  READ   cli/flags.go   ▾ result",
      "  │ INPUT",
      "  │ /src/cli/flags.go",
      "  │ RESULT",
      "  │ package cli",
      "",
      "│ ◆  SUBAGENT SPAWNED   child-00   c...",
      "  │ Update the docs",
      "",
      "│ ◈  CHAIN MESSAGE   from child-00 ·...",
      "  │ Docs done:",
      "  │ • README",
      "  │ • usage",
      "",
      "│ ✓  TERMINAL DONE   go build ./... ...",
      "  │ Command: go build ./...",
      "  │",
      "  │ Status: success",
      "  │",
      "  │ ok",
      "",
      "●  OZMIRA   chain-12 · 9",
      "Added --verbose.",
      "",
      "╭─ go ───────────────────────────────╮",
      "│ flag.Bool(\"verbose\", false, \"\")    │",
      "╰────────────────────────────────────╯",
      "",
      "│ ✓  SUBAGENT FINISHED   child-00   ...",
      "  │ Update the docs",
      "  │",
      "  │ README and usage updated.",
      "",
      "│ ◈  COMPRESSED   9 folded   ▾ summary",
      "  │ Turn one: flag added.",
      "",
      "·  workspace context attached   chain...",
      "",
      "│ ○  SYSTEM   chain-12 · 13",
      "  │ Model switched",
  };
  EXPECT_EQ(goldenOpenLines(conversationOfEveryEntry(), 40, timelineViewFull), want);
}

// The folded COMPRESSED row carries its preview, which pushes it past the width, so even the
// toggle word is cut to "summa...".
TEST(TimelineEntriesGolden, CompactViewFoldedAt40) {
  const Lines want{
      "●  YOU   chain-12 · 1",
      "Add a --verbose flag",
      "",
      "●  OZMIRA   chain-12 · 9",
      "Added --verbose.",
      "",
      "╭─ go ───────────────────────────────╮",
      "│ flag.Bool(\"verbose\", false, \"\")    │",
      "╰────────────────────────────────────╯",
      "",
      "│ ◈  COMPRESSED   9 folded   ▸ summa...",
  };
  EXPECT_EQ(goldenFoldedLines(conversationOfEveryEntry(), 40, timelineViewCompact), want);
}

// The same row fits with its full toggle word once open, since the preview has moved into the body
// below.
TEST(TimelineEntriesGolden, CompactViewOpenAt40) {
  const Lines want{
      "●  YOU   chain-12 · 1",
      "Add a --verbose flag",
      "",
      "●  OZMIRA   chain-12 · 9",
      "Added --verbose.",
      "",
      "╭─ go ───────────────────────────────╮",
      "│ flag.Bool(\"verbose\", false, \"\")    │",
      "╰────────────────────────────────────╯",
      "",
      "│ ◈  COMPRESSED   9 folded   ▾ summary",
      "  │ Turn one: flag added.",
  };
  EXPECT_EQ(goldenOpenLines(conversationOfEveryEntry(), 40, timelineViewCompact), want);
}

}  // namespace
}  // namespace ozmira::tui
