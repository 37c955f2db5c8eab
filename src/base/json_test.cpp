/*
 * Pins down the text that goes in and out of the JSON functions: printing, parsing, sanitizing,
 * copying and passing numbers through double. Several tests walk a table of inputs and exact
 * results, so a new case is one more row. Parser tests check the value of accepted text and the
 * message of refused text. The two tests at the nesting cap share one walk, and no test needs
 * another to run first.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/json_nesting_for_tests.h"

namespace ozmira::base::json {
namespace {

TEST(JsonPrint, EscapesStringsTheFixedWay) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"<a href=\"x\">&</a>", R"("\u003ca href=\"x\"\u003e\u0026\u003c/a\u003e")"},
      {"line\nfeed\ttab\rret", R"("line\nfeed\ttab\rret")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {"back\\slash", R"("back\\slash")"},
      {"sep\u2028par\u2029", R"("sep\u2028par\u2029")"},
      {"bad \xff byte", R"("bad \ufffd byte")"},
      {"cut \xe2\x82", R"("cut \ufffd")"},
      {"日本 ✓", "\"日本 ✓\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(print(Value(c.in)), c.want) << c.in;
  }
}

TEST(JsonPrint, NumbersInTheirShortForms) {
  struct Case {
    Value in;
    std::string want;
  };
  // The rows sit on both sides of each switch to an exponent: 1e20 is written out and 1e21 is not,
  // 0.000001 is and 1e-7 is not. The largest uint64_t has to stay an integer, since as a double it
  // would become 18446744073709551616.
  const Case cases[] = {
      {Value(100.0), "100"},       {Value(0.1), "0.1"},         {Value(-2.5), "-2.5"},
      {Value(1e21), "1e+21"},      {Value(1e20), "100000000000000000000"},
      {Value(1e-7), "1e-7"},       {Value(0.000001), "0.000001"}, {Value(int64_t{-42}), "-42"},
      {Value(uint64_t{18446744073709551615u}), "18446744073709551615"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(print(c.in), c.want);
  }
}

TEST(JsonPrint, CompactAndIndentedStructures) {
  auto value = parse(R"({"b":[1,{"c":null}],"a":{},"e":[]})");
  ASSERT_TRUE(value);
  EXPECT_EQ(print(*value), R"({"a":{},"b":[1,{"c":null}],"e":[]})");
  // Keys come out sorted here too, and an empty object or array stays on one line instead of
  // opening an indented block.
  EXPECT_EQ(printIndented(*value, 2),
            "{\n  \"a\": {},\n  \"b\": [\n    1,\n    {\n      \"c\": null\n    }\n  ],\n  \"e\": []\n}");
}

TEST(JsonParse, InvalidUtf8BecomesReplacementCharacter) {
  // C3 starts a two-byte sequence, but 28 is "(", which cannot continue one. So C3 alone is
  // replaced and "(" is kept.
  auto value = parse("\"a\xc3\x28z\"");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->get<std::string>(), "a\xEF\xBF\xBD(z");
  // These bytes would encode the surrogate U+D800. After ED only 80 to 9F may follow, so A0 does
  // not continue it and each of the three bytes is replaced by itself.
  EXPECT_EQ(sanitizeUtf8("\xed\xa0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(sanitizeUtf8("ok é"), "ok é");
}

// Valid runs go through whole; each maximal invalid subpart (a byte that
// starts no sequence, or a sequence cut short) is one U+FFFD, wherever it
// stands.
TEST(JsonParse, SanitizingKeepsValidRunsAndReplacesEachInvalidSubpart) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string in, want;
  };
  // Literals such as "\xff" "ab" are split because a hex escape takes every hex digit after it,
  // and a and b are hex digits.
  const Case cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"\xff", fffd},
      {"\xff" "ab", fffd + "ab"},
      {"ab\xff", "ab" + fffd},
      {"a\xff\xfe" "b", "a" + fffd + fffd + "b"},
      {"日本\x80語", "日本" + fffd + "語"},
      {"ab\xe2\x82", "ab" + fffd},                              // cut short at the end
      {"\xe2\x82\xac\xe2\x82", "\xe2\x82\xac" + fffd},          // a whole € then a cut one
      {"\xf0\x9f\x98" "x", fffd + "x"},                          // cut short before a character
      {"\xe2\x28\xa1", fffd + "(" + fffd},                      // cut short, then a stray byte
      {"\xc0\xaf", fffd + fffd},                                 // overlong
      {"\xf4\x90\x80\x80", fffd + fffd + fffd + fffd},           // above U+10FFFF
      {"x\xf0\x9f\x98\x80y", "x\xf0\x9f\x98\x80y"},
      {std::string("nul\0inside", 11), std::string("nul\0inside", 11)},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitizeUtf8(c.in), c.want) << c.in;
}

TEST(JsonParse, RefusesBadTextAndDeepNesting) {
  auto bad = parse("{\"a\":");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().message().starts_with("invalid JSON: ")) << bad.error().message();

  // The brackets balance, so depth is the one thing wrong with this text: it is a single level
  // past the cap.
  std::string deep(kMaxJsonDepth + 1, '[');
  deep += std::string(kMaxJsonDepth + 1, ']');
  auto tooDeep = parse(deep);
  ASSERT_FALSE(tooDeep);
  EXPECT_NE(tooDeep.error().message().find("nesting"), std::string::npos);

  std::string fine(100, '[');
  fine += std::string(100, ']');
  EXPECT_TRUE(parse(fine));
  // Brackets inside strings do not count as nesting.
  EXPECT_TRUE(parse("\"" + std::string(kMaxJsonDepth + 5, '[') + "\""));
}

TEST(JsonParse, ANulByteAnywhereFailsTheWholeText) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after a NUL. As plain C strings the first two would end at it and
  // be valid JSON.
  const std::string cases[] = {
      "{\"id\":\"1\",\"result\":{}}\0junk"s,
      "{\"a\":1}\0"s,
      "\0"s,
      "[1,\0 2]"s,
      "\"a\0b\""s,
  };
  for (const auto& text : cases) {
    auto value = parse(text);
    ASSERT_FALSE(value) << value->dump();
    EXPECT_TRUE(value.error().message().starts_with("invalid JSON: ")) << value.error().message();
  }
}

TEST(JsonParse, UnpairedSurrogatesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string want;
  };
  // Raw literals again, so the parser meets the escapes themselves. A pair joins into one
  // character: d83d and de00 give 0x10000 + (0x3d << 10) + 0x200 = U+1F600, four bytes in UTF-8.
  const Case cases[] = {
      {R"("\ud800")", fffd},
      {R"("a\udbffb")", "a" + fffd + "b"},
      {R"("\udc00")", fffd},                                   // a low one alone
      {R"("\ud800\u0041")", fffd + "A"},                       // high, then no low one
      {R"("\ud800\ud800\udc00")", fffd + "\xF0\x90\x80\x80"},  // the second high one pairs
      {R"("\ud800\\udc00")", fffd + "\\udc00"},                // an escaped backslash is no escape
      {R"("\\ud800")", "\\ud800"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {R"("\ud83d")", fffd},
  };
  for (const auto& c : cases) {
    auto value = parse(c.in);
    ASSERT_TRUE(value) << c.in << ": " << value.error().message();
    EXPECT_EQ(value->get<std::string>(), c.want) << c.in;
  }
  auto key = parse(R"({"\udfff":1})");
  ASSERT_TRUE(key) << key.error().message();
  EXPECT_TRUE(key->contains(fffd));
}

// Every walk over a value the parser accepts works at the nesting cap
// without running out of stack, on the main thread and on another one.
void walkAtTheCap() {
  const std::string text = nestedJsonForTests(kMaxJsonDepth);
  auto value = parse(text);
  ASSERT_TRUE(value) << value.error().message();
  numbersThroughDouble(*value);
  EXPECT_EQ(print(*value), text);
  Value copied = deepCopy(*value);
  EXPECT_EQ(print(copied), text);
}

TEST(JsonDeep, WalksAtTheNestingCapOnTheMainThread) { walkAtTheCap(); }

TEST(JsonDeep, WalksAtTheNestingCapOnAnotherThread) { std::thread(walkAtTheCap).join(); }

TEST(JsonCopy, CopiesEveryKindOfValue) {
  auto value = parse(R"({"a":[1,-2,3.5,"s",true,null,{}],"b":{"c":[[]],"d":18446744073709551615}})");
  ASSERT_TRUE(value);
  Value copied = deepCopy(*value);
  EXPECT_EQ(copied, *value);
  // Checked besides equality because a copy has to keep the kind of a number, not just its amount.
  EXPECT_TRUE(copied["a"][0].is_number_unsigned());
  EXPECT_TRUE(copied["a"][1].is_number_integer());
  EXPECT_EQ(deepCopy(Value("plain")), Value("plain"));
  EXPECT_EQ(deepCopy(Value()), Value());
}

TEST(JsonNumbers, ThroughDoubleLosesWhatDoublesLose) {
  auto value = parse(R"({"n":9007199254740993,"list":[1,2.5]})");
  ASSERT_TRUE(value);
  numbersThroughDouble(*value);
  EXPECT_TRUE((*value)["n"].is_number_float());
  // 9007199254740993 is 2^53 + 1, which no double can hold, so it rounds to the even neighbour
  // 2^53. The 1 is now a double as well but still prints without a fraction.
  EXPECT_EQ(print(*value), R"({"list":[1,2.5],"n":9007199254740992})");
}

}  // namespace
}  // namespace ozmira::base::json
