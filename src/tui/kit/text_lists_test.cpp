#include "tui/kit/text_lists.h"

#include <gtest/gtest.h>

namespace ozmira::tui {
namespace {

using Words = std::vector<std::string>;

TEST(SplitShellWords, QuotesEscapesAndWhiteSpace) {
  struct Case {
    std::string text;
    std::optional<Words> want;
  };
  const Case cases[] = {
      {"", Words{}},
      {" \t\n ", Words{}},
      {"a b", Words{"a", "b"}},
      {"  a   b  ", Words{"a", "b"}},
      {"'a b'", Words{"a b"}},
      {"\"a b\"", Words{"a b"}},
      {"a\\ b", Words{"a b"}},
      {"'a\\ b'", Words{"a\\ b"}},        // a backslash is literal in single quotes
      {"\"a\\\"b\"", Words{"a\"b"}},      // and escapes inside double quotes
      {"'it'\"'\"'s'", Words{"it's"}},   // pieces without a blank between form one word
      {"a '' b", Words{"a", "b"}},       // empty quotes make no word
      {"x''", Words{"x"}},
      {"a\u00a0b", Words{"a", "b"}},     // Unicode white space splits too
      {"a\u3000b", Words{"a", "b"}},
      {"日本 語", Words{"日本", "語"}},
      {"'open", std::nullopt},
      {"\"open", std::nullopt},
      {"trailing\\", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(splitShellWords(c.text), c.want) << c.text;
}

TEST(CompactStrings, TrimsAndDropsBlanks) {
  EXPECT_EQ(compactStrings({" a ", "", "  ", "\tb"}), (Words{"a", "b"}));
  EXPECT_EQ(compactLines("one\r\n\r\n  two  \n\nthree"), (Words{"one", "two", "three"}));
  EXPECT_EQ(compactLines(""), Words{});
}

}  // namespace
}  // namespace ozmira::tui
