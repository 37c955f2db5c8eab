#include "base/lowered_find.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/format.h"

namespace ozmira::base {
namespace {

constexpr size_t npos = std::string_view::npos;

struct FindCase {
  std::vector<std::string_view> pieces;
  std::string_view lowered;
  size_t from;
  size_t want;
};

TEST(FindLowered, FindsWhereTheLowerCasedPiecesHoldTheQuery) {
  const FindCase cases[] = {
      {{"Hello World"}, "world", 0, 6},
      {{"LEXER"}, "lexer", 0, 0},            // across case
      {{"Tool", " ", "BASH"}, "l b", 0, 3},  // across pieces
      {{"lex lexer"}, "lexe", 0, 4},
      {{"lex lexer"}, "lex", 1, 4},  // from a later character
      {{"abc"}, "x", 0, npos},
      {{"ab"}, "abc", 0, npos},  // longer than the text
      {{"ab", "c"}, "abc", 0, 0},
      {{"abc"}, "", 0, 0},  // an empty query
      {{"abc"}, "", 2, 2},
      {{}, "a", 0, npos},
      {{"Ünïcode Ärger"}, "är", 0, 10},  // beyond ASCII, across case
      {{"ÉTÉ"}, "été", 0, 0},
      {{"5 \u212A"}, "5 k", 0, 0},  // the Kelvin sign lower-cases to k
      {{"ok \u212A"}, "k", 0, 1},
      {{"ok \u212A"}, "k", 2, 3},
      {{"\u023A"}, "\u2C65", 0, 0},  // two bytes lower-cased to three: longer than the text
      {{"a\377b"}, "\377b", 0, 1},  // a byte that is no UTF-8 stays as it is
      {{"é"}, "\xA9", 0, 0},        // inside a character: where that character starts
      {{"xx", "", "yZ"}, "xy", 0, 1},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(findLowered(c.pieces, c.lowered, c.from), c.want)
        << "query \"" << c.lowered << "\" from " << c.from << " in " << c.pieces.size() << " pieces";
  }
}

// Texts of letters, blanks, characters whose lower-cased form is shorter,
// longer or ASCII, and bytes that are no UTF-8; queries cut out of their
// lower-cased forms or made up. The query is found exactly when toLower of
// the joined text holds it, and a query that extends another is found from
// where that one was.
TEST(FindLowered, AgreesWithLowerCasingTheWholeText) {
  const std::vector<std::string> alphabet = {"a", "B",      "b", " ", "\n", "É",    "é",    "\u212A",
                                             "k", "\u023A", "ß", "Σ", "σ",  "\xC3", "\xFF", "日"};
  std::mt19937 random(11);
  auto some = [&](size_t n) { return static_cast<size_t>(random() % n); };
  auto anyText = [&](size_t most) {
    std::string text;
    for (size_t n = some(most); n > 0; --n) text += alphabet[some(alphabet.size())];
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> owned;
    for (size_t n = some(4) + 1; n > 0; --n) owned.push_back(anyText(12));
    const std::vector<std::string_view> pieces(owned.begin(), owned.end());
    std::string whole;
    for (const std::string& piece : owned) whole += toLower(piece);
    std::string query = some(2) && !whole.empty() ? whole.substr(some(whole.size()), some(6) + 1) : toLower(anyText(4));
    const size_t at = findLowered(pieces, query);
    ASSERT_EQ(at != npos, whole.find(query) != npos) << "query \"" << query << "\" in \"" << whole << "\"";
    if (at == npos || query.size() < 2) continue;
    const size_t shorter = findLowered(pieces, query.substr(0, query.size() - 1));
    ASSERT_LE(shorter, at);
    ASSERT_EQ(findLowered(pieces, query, shorter), at);
  }
}

}  // namespace
}  // namespace ozmira::base
