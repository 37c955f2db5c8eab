#include "tui/timeline/timeline_cache.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "tui/state/node_list.h"
#include "tui/timeline/timeline.h"
#include "tui/timeline/timeline_fixtures.h"

namespace ozmira::tui {
namespace {

using namespace timeline_testing;

// Long enough to be cut into pieces of kPieceLines: its fence and table
// each span several of them.
constexpr const char* kLongMarkdown =
    "# Title\n\nA paragraph long enough to wrap at the narrower widths of the view.\n```go\nfunc a() {\n\treturn\n}\n"
    "```\n| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 | 4 |\nafter the table\n- item\n- item two\n\n~~~\nnever closed\n";
constexpr size_t kPieceLines = 3;

TEST(TimelineRenderCache, AnEmptyChainIsOneEmptyLine) {
  timelineRenderCache cache;
  auto doc = cache.render({}, {}, 40, {}, "", "", timelineViewFull);
  EXPECT_EQ(doc->lineCount(), 1u);
  EXPECT_EQ(doc->line(0), "");
}

// Random changes of every kind the shell makes: nodes at the end and
// again, pages of older nodes, results for earlier calls, width, view,
// expansion, focus and spinner frames, and other chains coming into view:
// long ones and empty ones, so the cache also starts afresh now and then;
// long messages cut into pieces among them. After each one the cache gives
// what a full render gives.
TEST(TimelineRenderCache, GivesWhatAFullRenderGivesAfterAnyChange) {
  std::mt19937 random(3);
  auto some = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string longWithCR = kLongMarkdown;
  std::replace(longWithCR.begin(), longWithCR.end(), '\n', '\r');
  const std::vector<std::string> texts = {"",       "short", "a longer line of text that wraps at the width of the view",
                                          "two\nlines", "   ",   kLongMarkdown,
                                          longWithCR};
  const std::vector<std::string> types = {"transmission", "perception", "summary", "thinking"};
  const std::vector<std::string> tools = {"read_file", "bash", "edit_file", "grep", "send_message"};
  auto anyNode = [&](int64_t sequence) {
    switch (some(5)) {
      case 0:
        return call(tools[static_cast<size_t>(some(5))], "id" + std::to_string(some(40)), {{"path", "/a/b.go"}}, sequence);
      case 1:
        return result(tools[static_cast<size_t>(some(5))], some(4) ? "id" + std::to_string(some(40)) : "", "out", sequence,
                      some(3) == 0);
      case 2:
        return commandDone("make", sequence);
      default: {
        auto n = message(types[static_cast<size_t>(some(4))], texts[static_cast<size_t>(some(7))], sequence);
        return n;
      }
    }
  };
  // Call ids never used before, so every long chain adds texts to intern
  // and a few of them in turn make the cache start afresh.
  int longCalls = 0;
  auto longChain = [&] {
    nodeList chain;
    for (int i = 1, n = 150 + some(300); i <= n; ++i) {
      chain.appendNode(i % 100 == 0 ? anyNode(i) : call("grep", "long" + std::to_string(++longCalls), {}, i));
    }
    return chain;
  };
  const std::vector<std::string> glyphs = {"⠋", "⠙", ""};
  for (int round = 0; round < 5; ++round) {
    nodeList list;
    timelineRenderCache cache(kPieceLines);
    int width = 30;
    timelineViewMode view = timelineViewFull;
    std::map<std::string, bool> expanded;
    std::string focus;
    std::string glyph = "⠋";
    std::vector<timelineHit> lastHits;
    for (int step = 0; step < 150; ++step) {
      switch (some(15)) {
        case 0: {  // an older page in front, some of it already stored
          std::vector<protocol::Node> page;
          const int64_t oldest = list.empty() ? 0 : list.front().Sequence;
          for (int i = some(40); i > 0; --i) page.push_back(anyNode(oldest - i));
          list.mergeNodes(page);
          break;
        }
        case 1:  // a node arriving again
          list.appendNode(anyNode(some(200) - 50));
          break;
        case 2:
          width = 15 + some(40);
          break;
        case 3:
          view = some(2) ? timelineViewCompact : timelineViewFull;
          break;
        case 4:
        case 5:  // a toggle of a key on screen, which becomes the focus
          if (!lastHits.empty()) {
            focus = lastHits[static_cast<size_t>(some(static_cast<int>(lastHits.size())))].Key;
            expanded[focus] = !expanded[focus];
          }
          break;
        case 6:
          focus.clear();
          break;
        case 7:
          glyph = glyphs[static_cast<size_t>(some(3))];
          break;
        case 8:  // another chain in view
          list = some(2) ? longChain() : nodeList();
          break;
        default:  // the next node at the end
          list.appendNode(anyNode(list.maxSequence() + 1));
      }
      auto doc = cache.render(list.list(), list.stamps(), width, expanded, focus, glyph, view);
      const timelineRender full = renderTimelineStateMode(list.list(), width, expanded, focus, glyph, view);
      ASSERT_EQ(textOf(*doc), full.text) << "round " << round << " step " << step;
      ASSERT_EQ(doc->hits(), full.hits) << "round " << round << " step " << step;
      ASSERT_EQ(cache.hasRunningTool(list.list(), list.stamps()), chainHasRunningTool(list.list()));
      lastHits = full.hits;
    }
  }
}

TEST(TimelineRenderCache, AnUnchangedChainGivesTheSameDocument) {
  nodeList list;
  for (auto& n : fixtureConversation(2)) list.appendNode(n);
  timelineRenderCache cache;
  auto first = cache.render(list.list(), list.stamps(), 40, {}, "", "⠋", timelineViewFull);
  EXPECT_EQ(cache.render(list.list(), list.stamps(), 40, {}, "", "⠋", timelineViewFull), first);
  // The running tool draws the spinner: a new frame is a new document.
  EXPECT_NE(cache.render(list.list(), list.stamps(), 40, {}, "", "⠙", timelineViewFull), first);
  EXPECT_NE(cache.render(list.list(), list.stamps(), 41, {}, "", "⠙", timelineViewFull), first);
}

// A chain of running tools with call ids of their own, enough to make the
// cache start its interned texts afresh when an empty view follows.
nodeList longChainOfRunningTools(int calls) {
  nodeList list;
  for (int i = 1; i <= calls; ++i) list.appendNode(call("grep", "id" + std::to_string(i), {}, i));
  return list;
}

TEST(TimelineRenderCache, AnEmptyViewAfterALongChainDrawsNothingOfIt) {
  const nodeList chain = longChainOfRunningTools(1500);
  timelineRenderCache cache;
  auto doc = cache.render(chain.list(), chain.stamps(), 40, {}, "", "⠋", timelineViewFull);
  ASSERT_TRUE(cache.hasRunningTool(chain.list(), chain.stamps()));
  const std::string firstKey = doc->hits().front().Key;

  doc = cache.render({}, {}, 40, {}, "", "⠋", timelineViewFull);
  EXPECT_EQ(textOf(*doc), "");
  EXPECT_TRUE(doc->hits().empty());
  EXPECT_FALSE(cache.hasRunningTool({}, {}));
  // A toggle of a key the old chain drew renders nothing of it.
  doc = cache.render({}, {}, 40, {{firstKey, true}}, firstKey, "⠙", timelineViewFull);
  EXPECT_EQ(textOf(*doc), "");
  EXPECT_TRUE(doc->hits().empty());
}

// Renders what waits, one unit a slice.
void finish(timelineRenderCache& cache, const nodeList& list) {
  while (cache.pending()) cache.renderPending(list.list(), list.stamps(), {});
}

std::vector<std::string> linesOf(const widgets::LineSource& source, size_t from, size_t count) {
  std::vector<std::string> out;
  for (size_t i = from; i < from + count && i < source.lineCount(); ++i) out.emplace_back(source.line(i));
  return out;
}

std::vector<std::string> linesOf(const std::string& text, size_t from, size_t count) {
  std::vector<std::string> all;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    all.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<std::string> out;
  for (size_t i = from; i < from + count && i < all.size(); ++i) out.push_back(all[i]);
  return out;
}

nodeList fixtureList(int turns) {
  nodeList list;
  for (auto& n : fixtureConversation(turns)) list.appendNode(n);
  return list;
}

TEST(TimelineRenderCache, AWidthChangeRendersTheEndFirstWhileFollowing) {
  const nodeList list = fixtureList(30);
  timelineRenderCache cache;
  cache.render(list.list(), list.stamps(), 40, {}, "", "⠋", timelineViewFull);
  ASSERT_FALSE(cache.pending());
  auto doc = cache.render(list.list(), list.stamps(), 60, {}, "", "⠋", timelineViewFull, {0, 12, true});
  EXPECT_TRUE(cache.pending());
  const timelineRender full = renderTimelineStateMode(list.list(), 60, {}, "", "⠋", timelineViewFull);
  // The last lines are those of a full render, and so are their hits.
  const std::vector<std::string> fullLines = linesOf(full.text, 0, full.text.size() + 1);
  const auto total = static_cast<int64_t>(fullLines.size());
  EXPECT_EQ(linesOf(*doc, doc->lineCount() - 12, 12), linesOf(full.text, fullLines.size() - 12, 12));
  const auto shownFrom = static_cast<int64_t>(doc->lineCount()) - total;
  EXPECT_EQ(doc->lastHit(), (timelineHit{full.hits.back().Key, full.hits.back().StartLine + shownFrom,
                                         full.hits.back().EndLine + shownFrom}));
  finish(cache, list);
  doc = cache.render(list.list(), list.stamps(), 60, {}, "", "⠋", timelineViewFull, {0, 12, true});
  EXPECT_EQ(textOf(*doc), full.text);
  EXPECT_EQ(doc->hits(), full.hits);
}

TEST(TimelineRenderCache, AViewChangeRendersTheTopWindowFirst) {
  const nodeList list = fixtureList(100);
  timelineRenderCache cache;
  cache.render(list.list(), list.stamps(), 40, {}, "", "", timelineViewFull);
  auto doc = cache.render(list.list(), list.stamps(), 40, {}, "", "", timelineViewCompact, {0, 10, false});
  EXPECT_TRUE(cache.pending());
  const timelineRender full = renderTimelineStateMode(list.list(), 40, {}, "", "", timelineViewCompact);
  EXPECT_EQ(linesOf(*doc, 0, 10), linesOf(full.text, 0, 10));
  EXPECT_TRUE(doc->pendingIn(0, 10).empty());
  EXPECT_TRUE(doc->anyPending());
}

// The window is rendered after every change, whatever waits; slices cut
// short by new nodes, resizes, view changes, toggles and spinner frames
// lead to what a full render gives.
TEST(TimelineRenderCache, RenderingInSlicesEndsAsAFullRender) {
  std::mt19937 random(7);
  auto some = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> glyphs = {"⠋", "⠙", ""};
  for (int round = 0; round < 6; ++round) {
    nodeList list = fixtureList(10 + some(20));
    timelineRenderCache cache(kPieceLines);
    int width = 30 + some(40);
    timelineViewMode view = timelineViewFull;
    std::map<std::string, bool> expanded;
    std::string focus, glyph = "⠋";
    std::vector<timelineHit> lastHits;
    for (int step = 0; step < 60; ++step) {
      switch (some(8)) {
        case 0:
          width = 20 + some(60);
          break;
        case 1:
          view = view == timelineViewFull ? timelineViewCompact : timelineViewFull;
          break;
        case 2:
          if (!lastHits.empty()) {
            focus = lastHits[static_cast<size_t>(some(static_cast<int>(lastHits.size())))].Key;
            expanded[focus] = !expanded[focus];
          }
          break;
        case 3:
          glyph = glyphs[static_cast<size_t>(some(3))];
          break;
        case 4: {
          auto turn = fixtureTurn(list.maxSequence() + 1, 100 + step, some(2) == 0);
          for (auto& n : turn) list.appendNode(n);
          break;
        }
        case 5:
          list.appendNode(message(some(2) ? "transmission" : "perception", kLongMarkdown, list.maxSequence() + 1));
          break;
        default:
          list.appendNode(message("transmission", "line " + std::to_string(step), list.maxSequence() + 1));
      }
      const int height = 1 + some(30);
      timelineWindow window{some(2) ? 0 : some(400), height, some(2) == 0};
      auto doc = cache.render(list.list(), list.stamps(), width, expanded, focus, glyph, view, window);
      const auto lines = static_cast<int64_t>(doc->lineCount());
      const int64_t top = window.atEnd ? std::max<int64_t>(lines - height, 0) : window.top;
      ASSERT_TRUE(doc->pendingIn(static_cast<size_t>(top), static_cast<size_t>(height)).empty())
          << "round " << round << " step " << step;
      for (int slices = some(40); slices > 0 && cache.pending(); --slices) {
        doc = cache.renderPending(list.list(), list.stamps(), {});
      }
      if (some(4) == 0 || step == 59) {
        finish(cache, list);
        doc = cache.render(list.list(), list.stamps(), width, expanded, focus, glyph, view, window);
        const timelineRender full = renderTimelineStateMode(list.list(), width, expanded, focus, glyph, view);
        ASSERT_FALSE(doc->anyPending());
        ASSERT_EQ(textOf(*doc), full.text) << "round " << round << " step " << step;
        ASSERT_EQ(doc->hits(), full.hits) << "round " << round << " step " << step;
        lastHits = full.hits;
      }
    }
  }
}

// The message, after a few nodes, cut into pieces of 16 lines: rendered
// at the end of the chain at width 50, its pieces come in from its top,
// each once those before it are worked through, in at least `leastSlices`
// slices, and no window ever holds one that cannot be drawn yet. Worked
// through once, it is drawn at once at another width.
void expectComesInFromItsTop(const std::string& text, size_t leastSlices) {
  nodeList list = fixtureList(3);
  list.appendNode(message("transmission", text, list.maxSequence() + 1));
  timelineRenderCache cache(16);
  const timelineWindow end{0, 10, true};
  auto doc = cache.render(list.list(), list.stamps(), 50, {}, "", "", timelineViewFull, end);
  const timelineRender full = renderTimelineStateMode(list.list(), 50, {}, "", "", timelineViewFull);
  const size_t fullLines = linesOf(full.text, 0, full.text.size() + 1).size();
  EXPECT_TRUE(cache.pending());
  EXPECT_LT(doc->lineCount(), fullLines - 150);
  size_t slices = 0;
  while (cache.pending()) {
    doc = cache.renderPending(list.list(), list.stamps(), {});
    const size_t top = doc->lineCount() > 10 ? doc->lineCount() - 10 : 0;
    ASSERT_TRUE(doc->pendingIn(top, 10).empty());
    ++slices;
  }
  EXPECT_GE(slices, leastSlices);
  EXPECT_EQ(textOf(*doc), full.text);

  doc = cache.render(list.list(), list.stamps(), 70, {}, "", "", timelineViewFull, end);
  const timelineRender wider = renderTimelineStateMode(list.list(), 70, {}, "", "", timelineViewFull);
  const std::vector<std::string> widerLines = linesOf(wider.text, 0, wider.text.size() + 1);
  EXPECT_EQ(linesOf(*doc, doc->lineCount() - 10, 10), linesOf(wider.text, widerLines.size() - 10, 10));
  EXPECT_TRUE(doc->pendingIn(doc->lineCount() - 10, 10).empty());
  finish(cache, list);
  doc = cache.render(list.list(), list.stamps(), 70, {}, "", "", timelineViewFull, end);
  EXPECT_EQ(textOf(*doc), wider.text);
}

// A code block longer than a piece, highlighted a piece at a time.
TEST(TimelineRenderCache, ALongCodeBlockComesInFromItsTop) {
  std::string code = "intro\n```cpp\n";
  for (int i = 0; i < 100; ++i) code += "/* comment " + std::to_string(i) + "\n   goes on */ int v" + std::to_string(i) + ";\n";
  code += "```\nafter the block";
  expectComesInFromItsTop(code, 90);
}

// One line of inline markup of 200 KB, styled and then wrapped a piece at
// a time.
TEST(TimelineRenderCache, ALongLineOfMarkupComesInFromItsTop) {
  std::string text = "intro\n";
  while (text.size() < 200 * 1024) text += "some **bold words** and `a code span` with *a slanted* [link](https://x.y) ";
  text += "\nafter the line";
  expectComesInFromItsTop(text, 12);
}

TEST(TimelineHitList, LooksUpByKeyLineAndLast) {
  const std::vector<protocol::Node> nodes{message("perception", "hi", 1), call("grep", "a", {}, 2), call("bash", "b", {}, 3)};
  nodeList list;
  for (auto& n : nodes) list.appendNode(n);
  timelineRenderCache cache;
  const timelineHitList hits(cache.render(list.list(), list.stamps(), 40, {}, "", "", timelineViewFull), 1);
  // The message's header and line, then each tool after an empty line, all
  // one line down.
  EXPECT_EQ(hits.all(), (std::vector<timelineHit>{{"tool:a", 4, 4}, {"tool:b", 6, 6}}));
  EXPECT_EQ(hits.withKey("tool:b"), (timelineHit{"tool:b", 6, 6}));
  EXPECT_EQ(hits.atLine(4), (timelineHit{"tool:a", 4, 4}));
  EXPECT_FALSE(hits.atLine(5));
  EXPECT_FALSE(hits.atLine(99));
  EXPECT_EQ(hits.lastHit(), (timelineHit{"tool:b", 6, 6}));
  EXPECT_TRUE(timelineHitList().empty());
}

}  // namespace
}  // namespace ozmira::tui
