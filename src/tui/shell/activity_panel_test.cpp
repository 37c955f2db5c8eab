/*
 * Drives the activity panel through its public functions and checks both the model fields they
 * change and the screen they draw. The fixture holds one model on a 100 by 40 terminal with chain
 * "c" in view; a test puts nodes into m.nodes["c"], calls openActivity, then sends keys, clicks or
 * wheel steps. The handlers share state through the model: activityIndex counts within the
 * filtered rows, while activityExpanded is keyed by node ID. View tests decode the drawn text into
 * cells and compare rows and colours. The last test checks rows kept between frames against rows
 * built from an empty cache.
 */
#include "tui/shell/activity_panel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "text/lines.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/model_test_support.h"
#include "tui/state/result_messages.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;
using testing_cells::cellOf;
using testing_cells::rectRows;

// The ID comes from the sequence, so sequence 40 gives "n40", the key the tests look up in
// activityExpanded. Two nodes made with one sequence share an ID, which is how a node arriving
// again is made.
protocol::Node activityTextNode(std::string type, std::string text, int64_t sequence) {
  protocol::Node n;
  n.ID = "n" + std::to_string(sequence);
  n.ChainID = "c";
  n.Sequence = sequence;
  n.NodeType = std::move(type);
  n.Content.set("text", std::move(text));
  return n;
}

// The extra object replaces the whole content, including the empty text set by activityTextNode,
// so the tool name and call ID must be set after it. A call and a result given the same call ID
// are drawn as one row.
protocol::Node activityToolNode(std::string type, std::string callID, base::json::Object extra, int64_t sequence) {
  protocol::Node n = activityTextNode(std::move(type), "", sequence);
  n.Content = std::move(extra);
  n.Content.set("tool_name", "bash");
  n.Content.set("call_id", std::move(callID));
  return n;
}

// The result a copy command yields, with no clipboard program to run.
clipboardWriteResultMsg runWithoutClipboard(term::Cmd& cmd) {
  // The value is copied into a string before setenv runs, because the pointer from getenv may not
  // outlive a change of the variable.
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  ::setenv("PATH", "/nonexistent", 1);
  // The command has to run between the two setenv calls: the search for a clipboard program
  // happens while it runs, not when the key handler makes it.
  term::Msg msg = cmd.run();
  ::setenv("PATH", saved.c_str(), 1);
  // The cast throws when the command yields another message type, which fails the test.
  return std::any_cast<clipboardWriteResultMsg>(msg);
}

class ActivityPanelTest : public ::testing::Test {
 protected:
  // The view test compares cells with exact palette colours, so the colour profile is fixed before
  // anything is drawn rather than left to the terminal the tests run in.
  void SetUp() override {
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    m.width = 100;
    m.height = 40;
    m.chainID = "c";
  }

  // Forty rows: messages and replies in turn, sequence i + 1.
  void fortyRows() {
    // Index i holds sequence i + 1 and ID "n(i + 1)": index 39 is "n40". Index 10 is the one row
    // whose text holds "edit", so a search for that word has a single match.
    nodeList list;
    for (int i = 0; i < 40; ++i) {
      list.appendNode(activityTextNode(i % 2 == 0 ? "perception" : "transmission",
                               i == 10 ? "please edit the lexer" : "row " + std::to_string(i + 1), i + 1));
    }
    m.nodes["c"] = list;
  }

  // Each key overwrites lastCmd, so a test reads the command before it presses the next key.
  void press(const std::string& key) { lastCmd = handleActivityKey(m, term::makeKey(key)); }
  // One key is sent per byte, so the text must be ASCII.
  void type(const std::string& text) {
    for (char c : text) press(std::string(1, c));
  }

  // The frame is cut out where it was really drawn, not where modalGeometryFor puts it, because a
  // body longer than the rectangle makes the frame grow. Row 0 of the result is the top border.
  std::vector<std::string> screen() const {
    const text::CellGrid grid = text::decodeCells(activityModalView(m));
    const modalRect frame = drawnModalFrame(activityModalView(m), modalGeometryFor(width(), height()));
    return rectRows(grid, frame.left, frame.top, frame.width, frame.height);
  }

  int width() const { return static_cast<int>(m.width); }
  int height() const { return static_cast<int>(m.height); }

  // The peer is declared before the model because the model is built on its transport; members are
  // made in this order and destroyed in reverse.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
  term::Cmd lastCmd;
};

TEST_F(ActivityPanelTest, OpeningSelectsTheNewestRowOrTheOldestMatch) {
  fortyRows();
  openActivity(m, "");
  EXPECT_EQ(m.mode, modeActivity);
  EXPECT_EQ(m.activityIndex, 39);
  EXPECT_FALSE(m.activitySearching);
  openActivity(m, "  edit ");
  EXPECT_EQ(m.activitySearch.value(), "edit");
  // The index counts filtered rows, not nodes: the match is index 10 of the chain but index 0 of
  // the one row left.
  EXPECT_EQ(m.activityIndex, 0);
  ASSERT_EQ(activityEntries(m).size(), 1u);
  EXPECT_EQ(activityEntries(m)[0].Sequence, 11);
  // With no rows the newest index would be 0 - 1, so this checks that opening an empty chain still
  // gives 0.
  m.nodes.clear();
  openActivity(m, "");
  EXPECT_EQ(m.activityIndex, 0);
  // The expansions survive every opening.
  m.activityExpanded["n1"] = true;
  openActivity(m, "");
  EXPECT_TRUE(m.activityExpanded["n1"]);
}

TEST_F(ActivityPanelTest, MovingKeys) {
  fortyRows();
  openActivity(m, "");
  struct Case {
    std::string key;
    int64_t from, want;
  };
  const Case cases[] = {
      {"k", 5, 4}, {"up", 0, 0}, {"j", 5, 6}, {"down", 39, 39}, {"g", 20, 0},
      {"home", 20, 0}, {"G", 3, 39}, {"end", 3, 39}, {"x", 7, 7},
  };
  // The index is set before each key, so no case depends on the one before. The ends are covered
  // too: "up" at 0 and "down" at 39 stay where they are.
  for (const Case& c : cases) {
    m.activityIndex = c.from;
    press(c.key);
    EXPECT_EQ(m.activityIndex, c.want) << c.key;
    EXPECT_EQ(m.mode, modeActivity) << c.key;
    EXPECT_FALSE(lastCmd) << c.key;
  }
  // The last case left the index at 7. Once the nodes are gone, the first key must bring it down
  // to 0, and "G" must not take it to -1.
  m.nodes.clear();
  for (const std::string key : {"j", "k", "G"}) {
    press(key);
    EXPECT_EQ(m.activityIndex, 0) << key;
  }
}

TEST_F(ActivityPanelTest, ClosingAndSearchingKeys) {
  fortyRows();
  for (const std::string key : {"q", "esc"}) {
    // The panel is opened again for each key, since the key before has already closed it.
    openActivity(m, "");
    press(key);
    EXPECT_EQ(m.mode, modeMain) << key;
  }
  for (const std::string key : {"/", "ctrl+f"}) {
    openActivity(m, "");
    press(key);
    // The searching flag and the input's focus are separate state that must change together: the
    // flag is the panel's own, the focus belongs to the text input.
    EXPECT_TRUE(m.activitySearching) << key;
    EXPECT_TRUE(m.activitySearch.focused()) << key;
  }
}

TEST_F(ActivityPanelTest, SearchingEditsTheFilterAndResetsTheSelection) {
  fortyRows();
  openActivity(m, "");
  press("/");
  type("row 3");
  EXPECT_EQ(m.activitySearch.value(), "row 3");
  // The selection was 39 when the search began; typing moves it to 0, so it can't point past the
  // shorter list.
  EXPECT_EQ(m.activityIndex, 0);
  // "row 3", "row 30" .. "row 39" minus row 11, which holds the lexer text.
  EXPECT_EQ(activityEntries(m).size(), 11u);
  press("j");  // typed into the search, not a move
  EXPECT_EQ(m.activitySearch.value(), "row 3j");
  press("backspace");
  // Set after the backspace, because an edit resets the selection. Eleven rows match, so enter has
  // to bring 30 down to index 10.
  m.activityIndex = 30;
  press("enter");
  EXPECT_FALSE(m.activitySearching);
  EXPECT_FALSE(m.activitySearch.focused());
  EXPECT_EQ(m.activityIndex, 10);  // clamped into the filtered rows
  press("/");
  // Esc works in two steps: the first ends the typing and keeps both the panel and the filter, the
  // second closes the panel.
  press("esc");
  EXPECT_FALSE(m.activitySearching);
  EXPECT_EQ(m.mode, modeActivity);
  EXPECT_EQ(m.activitySearch.value(), "row 3");  // the filter stays
  press("esc");
  EXPECT_EQ(m.mode, modeMain);
}

TEST_F(ActivityPanelTest, EnterAndSpaceFlipTheSelectedRow) {
  fortyRows();
  openActivity(m, "");
  press("enter");
  EXPECT_TRUE(m.activityExpanded["n40"]);
  press(" ");
  EXPECT_FALSE(m.activityExpanded["n40"]);
  // A selection past a shrunken list acts on the last row.
  m.activityIndex = 99;
  press("enter");
  EXPECT_TRUE(m.activityExpanded["n40"]);
  m.nodes.clear();
  // Reading the map with [] in the checks above leaves entries behind, so it is cleared first.
  // Only then does empty() show that enter without a row adds nothing.
  m.activityExpanded.clear();
  press("enter");
  EXPECT_TRUE(m.activityExpanded.empty());
}

TEST_F(ActivityPanelTest, CopyKeysCopyTheSelectedRowsDetails) {
  nodeList list;
  // The first call has arguments and so has details to copy; the second has none. Neither has a
  // result, so they stay two separate rows.
  list.appendNode(activityToolNode("tool_call", "b1", {{"args", base::json::Object{{"command", "make"}}}}, 1));
  list.appendNode(activityToolNode("tool_call", "b2", {}, 2));
  m.nodes["c"] = list;
  for (const std::string key : {"c", "ctrl+y"}) {
    openActivity(m, "");
    // Opening selects the newest row, index 1, which has no details, so the selection is moved to
    // the call with arguments.
    m.activityIndex = 0;
    press(key);
    EXPECT_EQ(m.status, "Copying bash...") << key;
    EXPECT_EQ(labels(lastCmd), Labels{"copyText"}) << key;
  }
  EXPECT_EQ(runWithoutClipboard(lastCmd).label, "bash");
  // A row without details still copies, and the write reports the empty text.
  m.activityIndex = 1;
  press("c");
  // The key press still gives a command for a row without details; the error appears when that
  // command is run.
  const clipboardWriteResultMsg empty = runWithoutClipboard(lastCmd);
  ASSERT_TRUE(empty.err);
  EXPECT_EQ(empty.err->message(), "copy text is empty");
  m.nodes.clear();
  press("c");
  EXPECT_EQ(m.status, "Nothing available to copy");
  EXPECT_FALSE(lastCmd);
}

TEST_F(ActivityPanelTest, ListRows) {
  // Traced through (h - 7) / 2: 10 gives 1 and is raised to 4, 18 gives 5, 24 gives 8, 25 gives 9,
  // and 30 gives 11 and is cut to 9.
  const std::pair<int, int> cases[] = {{10, 4}, {15, 4}, {18, 5}, {24, 8}, {25, 9}, {30, 9}, {60, 9}};
  for (const auto& [height, rows] : cases) EXPECT_EQ(activityListRows(height), rows) << height;
}

TEST_F(ActivityPanelTest, ClicksOnTheSearchLineAndTheList) {
  fortyRows();
  openActivity(m, "");  // selection 39; 9 list rows show rows 31..39
  // Body row 0 is the search line, row 1 is blank and rows 2 to 10 are the nine list lines. With
  // index 39 selected the window starts at 40 - 9 = 31, so body row 10 is 31 + 8 = 39. After index
  // 31 is selected the window starts at 31 - 4 = 27, which puts that entry on body row 6.
  const modalRect rect = modalGeometryFor(100, 40);
  handleActivityMouse(m, rect, 1);  // the empty line under the search
  EXPECT_EQ(m.activityIndex, 39);
  handleActivityMouse(m, rect, 10);  // the last list line, the selected row: flips it
  EXPECT_EQ(m.activityIndex, 39);
  EXPECT_TRUE(m.activityExpanded["n40"]);
  handleActivityMouse(m, rect, 2);  // the first list line selects row 31
  EXPECT_EQ(m.activityIndex, 31);
  EXPECT_FALSE(m.activityExpanded["n32"]);
  // The window now centres on row 31, drawn on the fifth list line.
  handleActivityMouse(m, rect, 6);
  EXPECT_EQ(m.activityIndex, 31);
  EXPECT_TRUE(m.activityExpanded["n32"]);
  handleActivityMouse(m, rect, 11);  // below the list
  handleActivityMouse(m, rect, -3);  // the title
  EXPECT_EQ(m.activityIndex, 31);
  EXPECT_FALSE(m.activitySearching);
  // This click comes last because it switches the panel to searching, which the checks before it
  // require to be off.
  handleActivityMouse(m, rect, 0);
  EXPECT_TRUE(m.activitySearching);
  EXPECT_TRUE(m.activitySearch.focused());
}

TEST_F(ActivityPanelTest, AClickBelowTheLastRowDoesNothing) {
  nodeList list;
  list.appendNode(activityTextNode("perception", "one", 1));
  list.appendNode(activityTextNode("transmission", "two", 2));
  m.nodes["c"] = list;
  openActivity(m, "");
  const modalRect rect = modalGeometryFor(100, 40);
  // The two entries are on body rows 2 and 3. Row 4 is still inside the list area but has no
  // entry, so the click must neither move the selection nor open the selected row.
  handleActivityMouse(m, rect, 4);
  EXPECT_EQ(m.activityIndex, 1);
  EXPECT_TRUE(m.activityExpanded.empty());
  handleActivityMouse(m, rect, 2);
  EXPECT_EQ(m.activityIndex, 0);
  m.nodes.clear();
  handleActivityMouse(m, rect, 2);
  EXPECT_EQ(m.activityIndex, 0);
}

TEST_F(ActivityPanelTest, TheWheelMovesThreeRowsClamped) {
  fortyRows();
  openActivity(m, "");
  handleActivityWheel(m, -3);
  EXPECT_EQ(m.activityIndex, 36);
  handleActivityWheel(m, +3);
  // From 36 the first step reaches 39 and the second would reach 42, so it stays on the last row.
  // Below, 1 - 3 = -2 becomes 0.
  handleActivityWheel(m, +3);
  EXPECT_EQ(m.activityIndex, 39);
  m.activityIndex = 1;
  handleActivityWheel(m, -3);
  EXPECT_EQ(m.activityIndex, 0);
}

TEST_F(ActivityPanelTest, ViewOfAToolAndAReply) {
  m.width = 80;
  m.height = 24;
  nodeList list;
  // The call and its result share "b1" and make one row under the call's number, #1. The reply is
  // then the second row and, as the newest, the selected one. The list shows its Markdown as
  // written, while the detail pane shows it rendered.
  list.appendNode(activityToolNode("tool_call", "b1", {{"args", base::json::Object{{"command", "make test"}}}}, 1));
  list.appendNode(activityToolNode("tool_result", "b1", {{"output", "ok  parser\nok  lexer"}}, 2));
  list.appendNode(activityTextNode("transmission", "All **green** now.\n\nSecond paragraph.", 3));
  m.nodes["c"] = list;
  openActivity(m, "");
  const std::vector<std::string> rows = screen();
  // The body is a line longer than the rectangle's: the frame grows to 19 rows.
  const std::vector<std::string> want{
      "╭────────────────────────────────────────────────────────────────╮",
      "│                                                                │",
      "│  Activity                                                      │",
      "│  Grouped thinking, tools, results, and conversation events     │",
      "│                                                                │",
      "│  ⌕  Press / to search this chain                               │",
      "│                                                                │",
      "│    ●  bash  ok  parser                                     #1  │",
      "│    ●  Ozmira response  All **green** now.                  #3  │",
      "│                                                                │",
      "│                                                                │",
      "│                                                                │",
      "│                                                                │",
      "│  DETAIL                                                        │",
      "│  All green now.                                                │",
      "│  ... 2 line(s) folded                                          │",
      "│  ↑↓ select   enter expand   / search   c copy   esc close...   │",
      "│                                                                │",
      "╰────────────────────────────────────────────────────────────────╯",
  };
  EXPECT_EQ(rows, want);
  // These rows count from the top of the screen, not of the frame. The frame starts at row 2, so
  // grid row 9 is rows[7], the tool, and grid row 10 is the selected reply.
  const text::CellGrid grid = text::decodeCells(activityModalView(m));
  EXPECT_EQ(drawnModalFrame(activityModalView(m), modalGeometryFor(80, 24)), (modalRect{7, 2, 66, 19}));
  EXPECT_EQ(cellOf(grid, 9, "●").foreground, text::SgrColor::of(colorGreen));  // a tool that succeeded
  // The selected row keeps its marker's colour on the selection background.
  EXPECT_EQ(cellOf(grid, 10, "Ozmira").foreground, text::SgrColor::of(colorAccent));
  EXPECT_EQ(cellOf(grid, 10, "Ozmira").background, text::SgrColor::of(colorSelectionBackground));
  EXPECT_EQ(cellOf(grid, 9, "bash").background, text::SgrColor());
  // The sequence is dim, and muted on the selection, where dim does not read.
  EXPECT_EQ(cellOf(grid, 9, "#1").foreground, text::SgrColor::of(colorDim));
  EXPECT_EQ(cellOf(grid, 10, "#3").foreground, text::SgrColor::of(colorMuted));
  // Matching the palette colour doesn't show that the number can be read on the selection, so its
  // contrast is checked as well.
  EXPECT_GE(testing_cells::leastContrast(cellOf(grid, 10, "#3")), 3.0);
  EXPECT_EQ(cellOf(grid, 15, "DETAIL").foreground, text::SgrColor::of(colorDim));
}

// A title holding a line break stays on its row, and the sequences stay in
// their column; titles of node types are upper-cased in any script.
TEST_F(ActivityPanelTest, EveryTitleTakesOneRow) {
  m.width = 80;
  m.height = 24;
  nodeList list;
  protocol::Node call = activityToolNode("tool_call", "t1", {}, 1);
  // Replaces the "bash" set by the helper with a name that holds a line break.
  call.Content.set("tool_name", "my\ntool");
  list.appendNode(call);
  list.appendNode(activityToolNode("tool_result", "t1", {{"output", "done"}}, 2));
  list.appendNode(activityTextNode("custom\ntype", "hello", 3));
  list.appendNode(activityTextNode("übung", "hi", 4));
  m.nodes["c"] = list;
  openActivity(m, "");
  const std::vector<std::string> rows = screen();
  ASSERT_GT(rows.size(), 9u);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"●  my tool  done", "#1"}, {"•  CUSTOM TYPE  hello", "#3"}, {"•  ÜBUNG  hi", "#4"}};
  // The list starts on frame row 7, so the three entries are on rows 7, 8 and 9. The call and its
  // result are merged, which is why four nodes give three entries.
  for (size_t i = 0; i < want.size(); ++i) {
    const std::string& row = rows[7 + i];
    EXPECT_NE(row.find(want[i].first), std::string::npos) << row;
    // The same cell for every row's sequence.
    EXPECT_TRUE(row.ends_with(want[i].second + "  │")) << row;
  }
  // A title broken over two lines would push an entry down to this row, so it must hold no
  // sequence.
  EXPECT_EQ(rows[10].find('#'), std::string::npos) << rows[10];
}

TEST_F(ActivityPanelTest, ViewWithoutRowsWhileSearching) {
  // At 80 columns the key help in the footer is cut short. This width leaves room for the whole
  // help and the "0/0" count after it.
  m.width = 134;
  fortyRows();
  openActivity(m, "nothing like this");
  // The status takes the line under the title, where the view otherwise shows its description.
  m.status = "Copy failed: copy text is empty";
  // The rows without the right border and the blanks before it.
  std::vector<std::string> rows = screen();
  for (auto& row : rows) {
    // The border character takes several bytes in UTF-8, so its whole length is removed, not one
    // char.
    if (row.ends_with("│")) row.resize(row.size() - std::string("│").size());
    while (!row.empty() && row.back() == ' ') row.pop_back();
  }
  EXPECT_EQ(rows[3], "│  Copy failed: copy text is empty");
  EXPECT_EQ(rows[5], "│  ⌕  nothing like this");
  EXPECT_EQ(rows[7], "│  No matching activity in this chain.");
  EXPECT_EQ(rows[17], "│  DETAIL");
  EXPECT_EQ(rows[18], "│  Select an entry to inspect details.");
  EXPECT_TRUE(rows[rows.size() - 3].ends_with("esc close                 0/0")) << rows[rows.size() - 3];
}

TEST_F(ActivityPanelTest, AnOpenedToolRowShowsMoreOfItsWrappedText) {
  std::string output;
  for (int i = 0; i < 200; ++i) output += "word" + std::to_string(i) + "\n";
  nodeList list;
  list.appendNode(activityToolNode("tool_call", "b1", {}, 1));
  list.appendNode(activityToolNode("tool_result", "b1", {{"output", output}}, 2));
  m.nodes["c"] = list;
  openActivity(m, "");
  // The rows under "DETAIL" that hold the text.
  auto detailLines = [&] {
    const std::vector<std::string> rows = screen();
    int n = 0;
    bool below = false;
    for (const auto& row : rows) {
      // Counted before the flag is updated, so the "DETAIL" line itself is left out, and so is the
      // list row above it, which also shows a "word".
      n += below && row.find("word") != std::string::npos;
      below = below || row.find("DETAIL") != std::string::npos;
    }
    return n;
  };
  // Folded: three lines; open: the rest of the panel's height, h - rows - 12.
  EXPECT_EQ(detailLines(), 3);
  press("enter");
  // The panel is 30 rows high with 9 list rows, so 30 - 9 - 12 = 9 lines of text are shown.
  EXPECT_EQ(detailLines(), 30 - 9 - 12);
}

// The panel as the user drives it while the agent works: nodes at the end,
// results for earlier calls, nodes arriving again, spinner ticks, search
// keys typed and erased, moves and toggles. Each frame equals the frame of
// the same state whose rows are made from nothing.
TEST_F(ActivityPanelTest, KeptRowsDrawWhatFreshRowsDraw) {
  // The seed is fixed and the generator's numbers are set by the standard, so a failing step can
  // be repeated. The plain remainder keeps that true; the library's distributions may differ
  // between implementations.
  std::mt19937 random(5);
  auto some = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> texts = {"the lexer", "tests pass", "row", "two\nlines", "   "};
  auto anyNode = [&](int64_t sequence) {
    // With six call IDs for up to 400 steps, results often meet earlier calls and calls often
    // share an ID.
    const std::string callID = "b" + std::to_string(some(6));
    const std::string text = texts[static_cast<size_t>(some(5))];
    switch (some(3)) {
      case 0:
        return activityToolNode("tool_call", callID, {{"args", base::json::Object{{"command", text}}}}, sequence);
      case 1:
        return activityToolNode("tool_result", callID, {{"output", text}}, sequence);
      default:
        return activityTextNode(some(2) ? "perception" : "transmission", text, sequence);
    }
  };
  const std::vector<std::string> keys = {"l", "e", "x", "t", "backspace", "backspace", "enter", "/",
                                         "j", "k", "G", "g", "enter", " "};
  nodeList& list = m.nodes["c"];
  openActivity(m, "");
  for (int step = 0; step < 400; ++step) {
    // Of eight draws, two append a node, one repeats a node, one ticks the spinner and four press
    // a key.
    switch (some(8)) {
      case 0:
      case 1:
        list.appendNode(anyNode(list.maxSequence() + 1));
        break;
      case 2:  // a node arriving again
        // The sequence is drawn from 1 to the highest one, so the ID already exists, though type
        // and text may differ. The check for an empty list also keeps some() from dividing by
        // zero.
        if (!list.empty()) list.appendNode(anyNode(1 + some(static_cast<int>(list.maxSequence()))));
        break;
      case 3:
        ++m.spinnerFrame;
        break;
      default:
        press(keys[static_cast<size_t>(some(static_cast<int>(keys.size())))]);
        // Reopened with the same query if a key has left the panel, so later steps still exercise
        // its rows.
        if (m.mode != modeActivity) openActivity(m, m.activitySearch.value());
    }
    // The copy differs from the model in its row cache alone, so a difference between the two
    // views can only come from the kept rows.
    Model fresh = m;
    fresh.activityRows = activityRowCache();
    ASSERT_EQ(activityModalView(m), activityModalView(fresh)) << "step " << step;
  }
}

}  // namespace
}  // namespace ozmira::tui
