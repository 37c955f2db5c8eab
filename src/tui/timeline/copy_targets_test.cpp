/*
 * Pins down which text a copy request yields, first for the fence scanner alone and then for the
 * choice among nodes. The node lists are written oldest first, as the lookup expects, and results
 * are compared as whole copyChoice values, so a right text under a wrong label fails too. The
 * later tests each isolate one rule: the fallback order, repeated sequence numbers and empty code
 * blocks.
 */
#include "tui/timeline/copy_targets.h"

#include <gtest/gtest.h>

#include "tui/timeline/timeline_test_support.h"

namespace ozmira::tui {
namespace {

using namespace timeline_testing;

TEST(LastFencedCode, TheLastClosedBlockWins) {
  // The third case shows both halves of the trimming: the blank line and the indent before
  // "second" go, while "third" keeps its indent because it isn't at the start of the block.
  const std::pair<std::string, std::string> cases[] = {
      {"no fence", ""},
      {"```go\nfunc a() {}\n```", "func a() {}"},
      {"```\n  first\n```\ntext\n```py\n\n  second\n  third  \n```\n", "second\n  third"},
      {"```\r\nwindows\r\n```", "windows"},
      {"  ```sh\n  indented fence\n  ```", "indented fence"},
      // An open block at the end is ignored; the one before it counts.
      {"```\nclosed\n```\n```\nnever closed", "closed"},
      // The last closed block is empty: no code, whatever came before.
      {"```\ncode\n```\n```\n   \n```", ""},
      {"~~~\ntilde\n~~~", ""},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(lastFencedCode(text), want) << text;
}

TEST(CopyTargetIn, ByArgument) {
  // Each node has a part in the cases: 3 is reachable only by number, 5 holds the only closed
  // block, 7 is a reply without text, and 9 is the newest reply but leaves its fence open. Node 11
  // is newer still and has text, yet must lose to 9 because it isn't a reply.
  const std::vector<protocol::Node> nodes{
      message("perception", "question", 3),
      message("transmission", "older reply\n```js\nolder();\n```", 5),
      timeline_testing::node("transmission", {}, 7, "empty-7"),
      message("transmission", "newest reply\n```\nunclosed", 9),
      message("thinking", "pondering", 11),
  };
  struct Case {
    std::string argument;
    copyChoice want;
  };
  // The last two cases reach the fallback by different ways: "-1" parses but matches no node,
  // while the twenty-digit number is past the 64-bit range and so isn't taken as a number at all.
  const Case cases[] = {
      {"", {"newest reply\n```\nunclosed", "latest response"}},
      {"last", {"newest reply\n```\nunclosed", "latest response"}},
      // The newest reply's fence is open: the older reply's code.
      {"code", {"older();", "latest code block"}},
      {"  CODE ", {"older();", "latest code block"}},
      {"3", {"question", "node #3"}},
      {"+3", {"question", "node #3"}},
      // A node with that sequence and no text: nothing to copy.
      {"7", {"", "node #7"}},
      // No node with that sequence: the latest reply.
      {"8", {"newest reply\n```\nunclosed", "latest response"}},
      {"-1", {"newest reply\n```\nunclosed", "latest response"}},
      {"99999999999999999999", {"newest reply\n```\nunclosed", "latest response"}},
  };
  for (const Case& c : cases) EXPECT_EQ(copyTargetIn(nodes, c.argument), c.want) << c.argument;
}

TEST(CopyTargetIn, FallsBackToTheNewestNodeWithText) {
  const std::vector<protocol::Node> nodes{message("perception", "question", 3), message("thinking", "pondering", 4),
                                          timeline_testing::node("transmission", {}, 5, "empty")};
  // The only reply is empty, so the search widens to other types and takes node 4 over the older
  // node 3.
  EXPECT_EQ(copyTargetIn(nodes, ""), (copyChoice{"pondering", "node #4"}));
  // The same nodes give nothing for "code", as that request has no wider search to fall back on.
  EXPECT_EQ(copyTargetIn(nodes, "code"), copyChoice{});
  EXPECT_EQ(copyTargetIn({}, ""), copyChoice{});
  // A number that matches ends the search even when the node has no text, which the label in the
  // result shows.
  EXPECT_EQ(copyTargetIn({timeline_testing::node("transmission", {}, 1, "x")}, "1"), (copyChoice{"", "node #1"}));
}

TEST(CopyTargetIn, ASequenceTakesItsOldestNode) {
  const std::vector<protocol::Node> nodes{message("perception", "first", 4), message("perception", "second", 4)};
  // Plain requests search from the newest end, but a number searches from the oldest, so "first"
  // wins.
  EXPECT_EQ(copyTargetIn(nodes, "4"), (copyChoice{"first", "node #4"}));
}

TEST(CopyTargetIn, AReplyWhoseLastBlockIsEmptyGivesNoCode) {
  const std::vector<protocol::Node> nodes{
      message("transmission", "```\nold();\n```", 1),
      message("transmission", "```\nnew();\n```\n```\n```", 2),
  };
  // Within the newer reply the empty last block hides "new();", and that reply then counts as
  // having no code, so the older reply supplies it.
  EXPECT_EQ(copyTargetIn(nodes, "code"), (copyChoice{"old();", "latest code block"}));
}

}  // namespace
}  // namespace ozmira::tui
