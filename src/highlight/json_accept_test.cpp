/*
 * Compares JsonAcceptor with nlohmann::json::accept, which serves as the reference, so no expected
 * answers are written down. Each text, from a fixed list or put together at random, goes through
 * expectAsTheParser, which feeds it whole and in several cuts and wants the parser's answer each
 * time. That tests the grammar and the state carried between stretches together.
 */
#include "highlight/json_accept.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ozmira::highlight {
namespace {

// The acceptor's answer for a text fed in stretches of the given lengths,
// cycled; the whole at once for none.
bool acceptedInStretches(std::string_view text, const std::vector<size_t>& lengths) {
  JsonAcceptor acceptor;
  for (size_t at = 0, i = 0; at < text.size(); ++i) {
    const size_t n = lengths.empty() ? text.size() : lengths[i % lengths.size()];
    // substr shortens the last stretch to what is left; at may then pass the end, which stops the
    // loop.
    acceptor.feed(text.substr(at, n));
    at += n;
  }
  return acceptor.accepted();
}

void expectAsTheParser(const std::string& text) {
  const bool wanted = nlohmann::json::accept(text);
  // Whole, byte by byte, in twos and threes by turns, and in sevens, so that cuts also fall inside
  // escapes, literals and UTF-8 characters.
  for (const std::vector<size_t>& lengths : std::vector<std::vector<size_t>>{{}, {1}, {2, 3}, {7}}) {
    ASSERT_EQ(acceptedInStretches(text, lengths), wanted)
        << "\"" << text << "\" in stretches of " << (lengths.empty() ? 0 : lengths[0]);
  }
}

TEST(JsonAcceptor, TellsWhatTheParserTellsOfEdgeCases) {
  // Several texts sit on either side of a limit: 1.7976931348623157e308 fits a double and 1.8e308
  // does not. Texts holding a NUL are given their length, as they would otherwise end at it.
  const std::vector<std::string> cases = {
      "", " ", "{}", "[]", " [ ] ", "{\"a\":1}", "{\"a\" : [1, 2.5, -0, 1e3, 1E+3, 1e-3, true, false, null]}",
      "[1,]", "[,1]", "{\"a\":1,}", "{\"a\"}", "{\"a\":}", "{1:2}", "[1 2]", "[1][2]", "[1]x", "[1] ", "[\"a\"]\n",
      "[01]", "[-]", "[-01]", "[1.]", "[.5]", "[1e]", "[1e+]", "[+1]", "[1.5e3.2]", "[0x10]", "[1-2]", "[--1]",
      "[1e400]", "[-1e400]", "[1e-400]", "[1.7976931348623157e308]", "[1.8e308]", "[18446744073709551616]",
      "[-9223372036854775809]", "[" + std::string(310, '9') + "]", "[" + std::string(310, '9') + ".5]",
      "[true]", "[tru]", "[truex]", "[nul]", "[null1]", "[True]", "[\"\\n\\t\\\"\\\\\\/\\b\\f\\r\"]", "[\"\\x\"]",
      "[\"\\u00e9\"]", "[\"\\u00E9\"]", "[\"\\u00g9\"]", "[\"\\u12\"]", "[\"\\ud83d\\ude00\"]", "[\"\\ud83d\"]",
      "[\"\\ud83dx\"]", "[\"\\ud83d\\n\"]", "[\"\\ud83d\\u0041\"]", "[\"\\ude00\"]", "[\"\\u0000\"]",
      "[\"a\tb\"]", "[\"a\nb\"]", "[\"\x7f\"]", "[\"\xC3\xA9\"]", "[\"\xE2\x82\xAC\"]", "[\"\xF0\x9F\x98\x80\"]",
      "[\"\xC0\xAF\"]", "[\"\xC1\xBF\"]", "[\"\xE0\x80\xAF\"]", "[\"\xED\xA0\x80\"]", "[\"\xF0\x80\x80\x80\"]",
      "[\"\xF4\x90\x80\x80\"]", "[\"\xF5\x80\x80\x80\"]", "[\"\x80\"]", "[\"\xC3\"]", "[\"\xC3\x41\"]", "[\xC3\xA9]",
      "[\"unterminated]", "{\"a\":{\"b\":[{\"c\":[[]]}]}}", "{\"a\":{\"b\":[{\"c\":[[]]}]}", "[]]", "{}}", "[}",
      "{]", "[/* no */1]", "[1]\f", "[1]\v", "[1]\xC2\xA0", "\xC2\xA0[1]", "\"a\"", "1", "-1.5", "nul", "true",
      std::string("[\"\0\"]", 5), std::string("[1]\0", 4), std::string("[1] \0 x", 7), std::string("\0", 1),
      std::string("[1\0]", 4), std::string("1\0x", 3), std::string("[tru\0e]", 8), std::string("[1\0", 3),
  };
  for (const std::string& text : cases) expectAsTheParser(text);
}

// Texts made of pieces of JSON and of what breaks it, and valid values
// with a piece changed: the acceptor tells of each what the parser does,
// however the text is cut into stretches.
TEST(JsonAcceptor, TellsWhatTheParserTellsOfRandomTexts) {
  // The fixed seed and plain remainders, rather than a library distribution, make the generator
  // yield the same numbers on each run.
  std::mt19937 random(11);
  auto some = [&](size_t n) { return static_cast<size_t>(random() % n); };
  // Some pieces are halves, such as the two surrogate escapes, which are valid only when they meet
  // in order inside a string.
  const std::vector<std::string> pieces = {
      "{", "}", "[", "]", ":", ",", " ", "\n", "\t", "\"", "\\", "\\u", "\\ud83d", "\\ude00", "\\u00e9", "\\n",
      "a", "0", "1", "-", "+", ".", "e", "E", "12", "1e400", "true", "fals", "null", "\xC3\xA9", "\xF0\x9F\x98\x80",
      "\xC0\xAF", "\xED\xA0\x80", "\x80", "\x01", "\"k\":", "\"v\"", "1.5", "[1]", "{}", std::string(1, '\0')};
  std::function<std::string(int)> value = [&](int depth) -> std::string {
    // Below depth 3 only the four scalar cases are left, which bounds the nesting.
    switch (depth > 3 ? some(4) : some(6)) {
      // The piece may be a quote or a backslash, so even an unchanged value is not sure to be
      // valid.
      case 0: return "\"s" + pieces[some(pieces.size())] + "\"";
      // Exponents reach 399, so some of these numbers overflow a double and others do not.
      case 1: return std::to_string(static_cast<int>(some(2000)) - 1000) + (some(2) ? ".25e" + std::to_string(some(400)) : "");
      case 2: return some(2) ? "true" : "null";
      case 3: return "\"plain\"";
      case 4: {
        std::string out = "[";
        for (size_t i = 0, n = some(4); i < n; ++i) out += (i ? ", " : "") + value(depth + 1);
        return out + "]";
      }
      default: {
        std::string out = "{";
        for (size_t i = 0, n = some(4); i < n; ++i) out += std::string(i ? ",\n" : "") + "\"k\": " + value(depth + 1);
        return out + "}";
      }
    }
  };
  // Counted because agreement would prove little if nearly all texts got one answer: of 20000,
  // more than 4000 and fewer than 16000 must be accepted.
  int accepted = 0;
  const int rounds = 20000;
  for (int round = 0; round < rounds; ++round) {
    std::string text;
    if (round % 2 == 0) {
      for (size_t i = 0, n = 1 + some(12); i < n; ++i) text += pieces[some(pieces.size())];
    } else {
      text = value(0);
      if (some(2)) {
        // The added one lets the piece land after the last byte too.
        const size_t at = some(text.size() + 1);
        text.insert(at, pieces[some(pieces.size())]);
      }
    }
    expectAsTheParser(text);
    // A failed ASSERT leaves only the helper it stands in, so the loop has to stop here itself.
    if (HasFatalFailure()) return;
    accepted += nlohmann::json::accept(text) ? 1 : 0;
  }
  // Both answers come often.
  EXPECT_GT(accepted, rounds / 5);
  EXPECT_LT(accepted, rounds * 4 / 5);
}

}  // namespace
}  // namespace ozmira::highlight
