#include "tui/timeline/activity_rows.h"

#include <random>

#include <gtest/gtest.h>

#include "tui/state/node_list.h"
#include "tui/timeline/timeline_test_support.h"

namespace ozmira::tui {
namespace {

using namespace timeline_testing;

std::vector<activityEntry> valuesOf(const activityRowList& rows) {
  std::vector<activityEntry> out;
  for (size_t i = 0; i < rows.size(); ++i) out.push_back(rows[i]);
  return out;
}

TEST(ActivityRowCache, ResultsJoinTheirCallAsTheyArrive) {
  nodeList chain{call("bash", "b1", {{"command", "make"}}, 1)};
  activityRowCache cache;
  ASSERT_EQ(cache.rows("c", chain.list(), chain.stamps(), "").size(), 1u);
  chain.appendNode(result("bash", "b1", "built", 2));
  chain.appendNode(result("bash", "b1", "again", 3));
  const activityRowList& rows = cache.rows("c", chain.list(), chain.stamps(), "");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Details, "Arguments\n{\"command\":\"make\"}\n\nResult\nbuilt\n\nResult\nagain");
  EXPECT_EQ(rows[0].Summary, "again");
}

TEST(ActivityRowCache, UnchangedNodesKeepTheirRows) {
  nodeList chain{message("perception", "first", 1), message("transmission", "second", 2)};
  activityRowCache cache;
  const activityEntry* first = &cache.rows("c", chain.list(), chain.stamps(), "")[0];
  // A node arriving again changes only its own row.
  chain.appendNode(message("transmission", "second, edited", 2));
  const activityRowList& rows = cache.rows("c", chain.list(), chain.stamps(), "");
  EXPECT_EQ(&rows[0], first);
  EXPECT_EQ(rows[1].Details, "second, edited");
}

TEST(ActivityRowCache, AnotherChainStartsAfresh) {
  nodeList one{message("perception", "in one", 1)};
  nodeList two{message("perception", "in two", 1), message("transmission", "reply", 2)};
  activityRowCache cache;
  EXPECT_EQ(cache.rows("one", one.list(), one.stamps(), "").size(), 1u);
  EXPECT_EQ(valuesOf(cache.rows("two", two.list(), two.stamps(), "")), activityEntriesFor(two.list(), ""));
  EXPECT_EQ(cache.rows("empty", {}, {}, "").size(), 0u);
}

TEST(ActivityRowCache, QueriesTypedErasedAndRetyped) {
  nodeList chain{message("perception", "parse the lexer", 1), message("transmission", "the lexicon", 2),
                 call("grep", "g", {{"pattern", "lex"}}, 3), message("transmission", "LEXER fixed", 4)};
  activityRowCache cache;
  for (const std::string filter : {"l", "le", "lex", "lexe", "lexer", "lexe", "lex", "lexi", "", "x", " LEX ", "lexer"}) {
    EXPECT_EQ(valuesOf(cache.rows("c", chain.list(), chain.stamps(), filter)), activityEntriesFor(chain.list(), filter))
        << filter;
  }
}

// A query is looked for in the kind, title, summary, details, status and
// sequence joined by blanks, ignoring case beyond ASCII too.
TEST(ActivityRowCache, SearchesAcrossFieldsAndCase) {
  nodeList chain{call("bash", "b1", {{"command", "MAKE"}}, 1), result("bash", "b1", "Déjà VU", 2),
                 message("perception", "5 \u212A of text", 3), message("transmission", "ÉTÉ", 4)};
  struct Case {
    std::string filter;
    std::vector<int64_t> want;
  };
  const Case cases[] = {
      {"tool bash", {1}}, {"make", {1}},       {"déjà vu", {1}}, {"vu success", {1}},      {"k of", {3}},
      {"été", {4}},       {"complete 4", {4}}, {"input 3", {3}}, {"perception user", {3}}, {"3 input", {}},
      {"zz", {}},         {"e", {1, 3, 4}},
  };
  activityRowCache cache;
  for (const Case& c : cases) {
    // Typed one character at a time, as a search goes.
    for (size_t typed = 1; typed < c.filter.size(); ++typed) {
      cache.rows("c", chain.list(), chain.stamps(), c.filter.substr(0, typed));
    }
    std::vector<int64_t> got;
    const activityRowList& rows = cache.rows("c", chain.list(), chain.stamps(), c.filter);
    for (size_t i = 0; i < rows.size(); ++i) got.push_back(rows[i].Sequence);
    EXPECT_EQ(got, c.want) << c.filter;
  }
}

// Random changes of every kind the shell makes (nodes at the end, nodes
// arriving again, pages of older nodes, results for earlier calls, other
// chains in view) between searches typed, extended, erased and changed,
// and frames that change nothing. After each one the cache gives what the
// rows made afresh give.
TEST(ActivityRowCache, GivesWhatAFreshBuildGivesAfterAnyChange) {
  std::mt19937 random(7);
  auto some = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> texts = {"",           "lexer", "the LEXER keeps positions",
                                          "two\nlines", "   ",   "Tests \u212A pass"};
  const std::vector<std::string> types = {"transmission", "perception", "thinking", "summary"};
  const std::vector<std::string> tools = {"read_file", "bash", "grep"};
  auto anyNode = [&](int64_t sequence) {
    switch (some(4)) {
      case 0:
        return call(tools[static_cast<size_t>(some(3))], some(5) ? "id" + std::to_string(some(12)) : "",
                    {{"path", texts[static_cast<size_t>(some(6))]}}, sequence);
      case 1:
        return result(tools[static_cast<size_t>(some(3))], some(5) ? "id" + std::to_string(some(12)) : "",
                      texts[static_cast<size_t>(some(6))], sequence, some(3) == 0);
      default:
        return message(types[static_cast<size_t>(some(4))], texts[static_cast<size_t>(some(6))], sequence);
    }
  };
  const std::vector<std::string> words = {"lexer", "tests k", "result", "running", "two"};
  for (int round = 0; round < 4; ++round) {
    std::string chainID = "c";
    nodeList list;
    activityRowCache cache;
    std::string filter;
    for (int step = 0; step < 300; ++step) {
      switch (some(14)) {
        case 0: {  // an older page in front, some of it already stored
          std::vector<protocol::Node> page;
          const int64_t oldest = list.empty() ? 0 : list.front().Sequence;
          for (int i = some(10); i > 0; --i) page.push_back(anyNode(oldest - i + some(3)));
          list.mergeNodes(page);
          break;
        }
        case 1:
        case 2:  // a node arriving again
          list.appendNode(anyNode(list.empty() ? 1 : list.front().Sequence + some(static_cast<int>(list.size()))));
          break;
        case 3:  // another chain in view
          chainID = chainID == "c" ? "d" : "c";
          list = nodeList();
          break;
        case 4:
        case 5: {  // a character typed into the search
          const std::string& word = words[static_cast<size_t>(some(5))];
          filter += filter.size() < word.size() && some(3) ? word[filter.size()] : word[static_cast<size_t>(some(5))];
          break;
        }
        case 6:  // one erased
          if (!filter.empty()) filter.pop_back();
          break;
        case 7:  // another query
          filter = some(2) ? words[static_cast<size_t>(some(5))] : "";
          break;
        case 8:  // a frame with nothing changed
          break;
        default:  // the next node at the end
          list.appendNode(anyNode(list.maxSequence() + 1));
      }
      ASSERT_EQ(valuesOf(cache.rows(chainID, list.list(), list.stamps(), filter)), activityEntriesFor(list.list(), filter))
          << "round " << round << " step " << step << " filter " << filter;
    }
  }
}

}  // namespace
}  // namespace ozmira::tui
