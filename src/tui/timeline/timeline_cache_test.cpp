#include "tui/timeline/timeline_cache.h"

#include <random>

#include <gtest/gtest.h>

#include "tui/state/node_list.h"

namespace ozmira::tui {
namespace {

std::string textOf(const widgets::LineSource& source) {
  std::string out;
  for (size_t i = 0; i < source.lineCount(); ++i) {
    if (i) out += '\n';
    out += source.line(i);
  }
  return out;
}

protocol::Node node(int64_t sequence, std::string text, std::string type = "transmission") {
  protocol::Node n;
  n.ID = "n" + std::to_string(sequence);
  n.ChainID = "c";
  n.Sequence = sequence;
  n.NodeType = std::move(type);
  if (!text.empty()) n.Content["text"] = std::move(text);
  return n;
}

std::string fullRebuild(const nodeList& list, int width, timelineViewMode view) {
  return renderTimelineStateMode(list.list(), width, {}, "", "", view).text;
}

TEST(TimelineRenderCache, AnEmptyChainIsOneEmptyLine) {
  timelineRenderCache cache;
  auto doc = cache.render({}, {}, 40, timelineViewFull);
  EXPECT_EQ(doc->lineCount(), 1u);
  EXPECT_EQ(doc->line(0), "");
}

TEST(TimelineRenderCache, GivesWhatAFullRebuildGivesAfterAnyChange) {
  std::mt19937 random(3);
  auto some = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> texts = {"", "short", "a longer line of text that wraps at the width of the view",
                                          "two\nlines", "   "};
  const std::vector<std::string> types = {"transmission", "perception", "tool_call", "summary", "thinking"};
  for (int round = 0; round < 6; ++round) {
    nodeList list;
    timelineRenderCache cache;
    int width = 30;
    timelineViewMode view = timelineViewFull;
    for (int step = 0; step < 120; ++step) {
      switch (some(10)) {
        case 0: {  // an older page in front, some of it already stored
          std::vector<protocol::Node> page;
          const int64_t oldest = list.empty() ? 0 : list.front().Sequence;
          for (int i = some(70); i > 0; --i) page.push_back(node(oldest - i, texts[some(5)], types[some(5)]));
          page.push_back(node(oldest + some(3), texts[some(5)]));
          list.mergeNodes(page);
          break;
        }
        case 1:  // a node arriving again
          list.appendNode(node(some(200) - 50, texts[some(5)], types[some(5)]));
          break;
        case 2:
          width = 20 + some(30);
          break;
        case 3:
          view = some(2) ? timelineViewCompact : timelineViewFull;
          break;
        default:  // the next node at the end
          list.appendNode(node(list.maxSequence() + 1, texts[some(5)], types[some(5)]));
      }
      auto doc = cache.render(list.list(), list.stamps(), width, view);
      ASSERT_EQ(textOf(*doc), fullRebuild(list, width, view)) << "round " << round << " step " << step;
    }
  }
}

TEST(TimelineRenderCache, AnUnchangedChainGivesTheSameDocument) {
  nodeList list{node(1, "a"), node(2, "b")};
  timelineRenderCache cache;
  auto first = cache.render(list.list(), list.stamps(), 40, timelineViewFull);
  EXPECT_EQ(cache.render(list.list(), list.stamps(), 40, timelineViewFull), first);
  EXPECT_NE(cache.render(list.list(), list.stamps(), 41, timelineViewFull), first);
}

}  // namespace
}  // namespace ozmira::tui
