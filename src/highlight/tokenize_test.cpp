/*
 * Checks that tokenising cuts a text into typed pieces without losing, moving or reordering a
 * byte, and that cutting the text into stretches of lines changes nothing. Two table-driven suites
 * hold these general rules over samples in several languages, while the single tests pin the token
 * type of chosen pieces. The helpers collect tokens from the callback into a list, whose views
 * stay usable as long as the sample text does. The stretch suite carries the state returned by one
 * call into the next, so its calls must run in text order.
 */
#include "highlight/tokenize.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "text/lines.h"

namespace ozmira::highlight {
namespace {

// The tokens as a list; their texts point into `code`.
base::Result<std::vector<Token>> tokenizeAll(const Lexer& lexer, std::string_view code) {
  // The callback appends in the order it is called, so the list is in text order. On failure the
  // tokens gathered so far are dropped and just the error is returned.
  std::vector<Token> tokens;
  auto done = tokenize(lexer, code, [&tokens](const Token& token) { tokens.push_back(token); });
  if (!done) return base::fail(done.error());
  return tokens;
}

// The returned tokens are views, so `code` must outlive them; the callers pass string literals or
// the suite's stored parameter.
std::vector<Token> tokensOf(std::string_view lexerName, std::string_view code) {
  const std::optional<Lexer> lexer = lexerForName(lexerName);
  EXPECT_TRUE(lexer) << lexerName;
  // An unknown lexer name has already failed the test, but not ended it, so plain text stands in
  // and avoids reading an empty optional.
  auto tokens = tokenizeAll(lexer.value_or(plainTextLexer()), code);
  EXPECT_TRUE(tokens) << tokens.error().message();
  return tokens.value_or(std::vector<Token>{});
}

// The type of the token that holds `piece`, which must lie inside one token.
TokenType typeOf(const std::vector<Token>& tokens, std::string_view piece) {
  // The first token holding the piece decides, so a sample must not contain the same piece earlier
  // in a token of another type.
  for (const Token& token : tokens) {
    if (token.text.find(piece) != std::string::npos) return token.type;
  }
  // The failure is recorded here; the returned type merely lets the caller's comparison go on.
  ADD_FAILURE() << "no token holds " << piece;
  return TokenType::Other;
}

std::string joined(const std::vector<Token>& tokens) {
  std::string text;
  for (const Token& token : tokens) text += token.text;
  return text;
}

// One sample: a lexer name and the text it must give back. The code is a std::string, so it can
// hold invalid UTF-8 and zero bytes.
struct RoundTrip {
  std::string lexer, code;
};

class TokenizeRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Equal joined text alone would not show that tokens are views of the input, so positions, merging
// and emptiness are checked apart.
TEST_P(TokenizeRoundTrip, GivesTheTextBackInMergedTokens) {
  const std::string& code = GetParam().code;
  const std::vector<Token> tokens = tokensOf(GetParam().lexer, code);
  EXPECT_EQ(joined(tokens), code);
  // `at` is the byte offset where the next token must begin: for tokens of 3 and 1 bytes the
  // starts must be 0 and 3. A copied text or a gap breaks this.
  std::size_t at = 0;
  for (const Token& token : tokens) {
    EXPECT_EQ(static_cast<std::size_t>(token.text.data() - code.data()), at) << "not a view in place";
    at += token.text.size();
  }
  // Starts at 1 so that an empty token list, or a single token, compares nothing.
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    EXPECT_NE(tokens[i - 1].type, tokens[i].type) << "unmerged at token " << i;
  }
  for (const Token& token : tokens) EXPECT_FALSE(token.text.empty());
}

// The samples mix ASCII, multi-byte characters, surrogate pairs, CRLF and lone line feeds, where
// byte and UTF-16 positions drift apart. The invalid UTF-8 sample gives its length, 23, because it
// counts the literal's closing zero byte as well as the 22 bytes before it.
INSTANTIATE_TEST_SUITE_P(
    Texts, TokenizeRoundTrip,
    ::testing::Values(RoundTrip{"python", "def f(x):\n    return x + 1  # one\n"},
                      RoundTrip{"python", "s = \"日本語 \U0001F600 é\"\n\n\nprint(s)"},
                      RoundTrip{"cpp", "/* a\n   b */ int main() { return 0; }\r\n"},
                      RoundTrip{"cpp", std::string("auto s = \"\xff\xfe bad \xe6\x97\";\n", 23)},
                      RoundTrip{"json", "{\"a\": [1, 2.5, true, null]}"}, RoundTrip{"diff", "-a\n+b\n c"},
                      RoundTrip{"markdown", "# Title\n\n- item `code`\n"}, RoundTrip{"text", "plain\ttext\n"},
                      RoundTrip{"bash", "\n"}, RoundTrip{"html", "<p class=\"x\">&amp; 😀</p>"}));

TEST(Tokenize, EmptyCodeGivesNoTokens) {
  auto tokens = tokenizeAll(plainTextLexer(), "");
  ASSERT_TRUE(tokens);
  EXPECT_TRUE(tokens->empty());
}

// Both line feeds stay inside the one token: they neither split it nor become tokens of their own.
TEST(Tokenize, PlainTextIsOneTextToken) {
  auto tokens = tokenizeAll(plainTextLexer(), "a\nb\n");
  ASSERT_TRUE(tokens);
  EXPECT_EQ(*tokens, (std::vector<Token>{{TokenType::Text, "a\nb\n"}}));
}

// Pins the mapping from the highlighting library's formats to token types, so a change in the
// library's styles or in the mapping shows up here.
TEST(Tokenize, TypesFollowTheLibrarysStyles) {
  const auto python = tokensOf("python", "import os\ndef f():\n    return 0x1F  # done\n");
  EXPECT_EQ(typeOf(python, "import"), TokenType::KeywordNamespace);
  EXPECT_EQ(typeOf(python, "def"), TokenType::Keyword);
  EXPECT_EQ(typeOf(python, "return"), TokenType::Keyword);
  EXPECT_EQ(typeOf(python, "0x1F"), TokenType::Number);
  EXPECT_EQ(typeOf(python, "# done"), TokenType::Comment);

  const auto cpp = tokensOf("cpp", "#include <vector>\nint x = 'a'; auto s = \"q\\n\";\n");
  EXPECT_EQ(typeOf(cpp, "#include"), TokenType::CommentPreproc);
  EXPECT_EQ(typeOf(cpp, "int"), TokenType::KeywordType);
  EXPECT_EQ(typeOf(cpp, "'a'"), TokenType::StringChar);
  EXPECT_EQ(typeOf(cpp, "="), TokenType::Operator);
  EXPECT_EQ(typeOf(cpp, "\\n"), TokenType::StringEscape);
}

// The comment opens on the first line and closes on the third, so the middle line is a comment
// purely through state carried over line ends.
TEST(Tokenize, AMultiLineCommentIsCommentOnEveryLine) {
  const auto tokens = tokensOf("c", "int a; /* one\ntwo\nthree */ int b;");
  EXPECT_EQ(typeOf(tokens, "/* one"), TokenType::Comment);
  EXPECT_EQ(typeOf(tokens, "two"), TokenType::Comment);
  EXPECT_EQ(typeOf(tokens, "three */"), TokenType::Comment);
  // The piece begins with the blank, so this also needs the blank and the name to share one token.
  EXPECT_EQ(typeOf(tokens, " b"), TokenType::Text);
}

// The header lines begin with the same signs as changed lines; the pieces looked up, `-old` and
// `+new`, do not occur in them.
TEST(Tokenize, DiffLinesAreInsertedAndDeleted) {
  const auto tokens = tokensOf("diff", "diff --git a/x b/x\n--- a/x\n+++ b/x\n@@ -1 +1 @@\n-old\n+new\n same\n");
  EXPECT_EQ(typeOf(tokens, "-old"), TokenType::GenericDeleted);
  EXPECT_EQ(typeOf(tokens, "+new"), TokenType::GenericInserted);
  EXPECT_EQ(typeOf(tokens, "@@ -1 +1 @@"), TokenType::GenericHeading);
}

TEST(Tokenize, MarkupTagsAndAttributes) {
  const auto tokens = tokensOf("xml", "<item key=\"v\">x</item>");
  EXPECT_EQ(typeOf(tokens, "item"), TokenType::NameTag);
  EXPECT_EQ(typeOf(tokens, "key"), TokenType::NameAttribute);
  EXPECT_EQ(typeOf(tokens, "\"v\""), TokenType::String);
}

// Each line's tokens, split at its line feeds: what a drawn line shows.
using LineTokens = std::vector<std::vector<Token>>;
// Appends to the last line, so `lines` must never be empty. For "a\n\nb" it adds "a" to the
// current line, opens an empty line, then opens another holding "b".
void addLines(LineTokens& lines, const Token& token) {
  for (std::string_view rest = token.text;;) {
    const std::size_t feed = rest.find('\n');
    // A feed at 0 means no text before it, so no empty token is stored. Without a feed, substr
    // takes the whole rest.
    if (feed != 0 && !rest.empty()) lines.back().push_back({token.type, rest.substr(0, feed)});
    if (feed == std::string_view::npos) return;
    // Opened even when the token ends at the feed, so a text's final line feed leaves an empty
    // last line.
    lines.emplace_back();
    rest.remove_prefix(feed + 1);
  }
}

struct Stretched {
  std::string lexer, code;
};
// GoogleTest finds this by argument lookup and names a failing case by its lexer instead of
// dumping the struct's bytes.
void PrintTo(const Stretched& stretched, std::ostream* out) { *out << stretched.lexer; }

class TokenizeInStretches : public ::testing::TestWithParam<Stretched> {};

// Tokenised a few lines at a time, each stretch from the state the last
// left, every line has the tokens it has in the whole text: a comment or a
// string that runs over the place a stretch ends goes on in the next.
TEST_P(TokenizeInStretches, EveryLineHasTheTokensOfTheWholeText) {
  const std::string& code = GetParam().code;
  const Lexer lexer = *lexerForName(GetParam().lexer);
  // Starts with one empty line, since addLines writes to the last one.
  LineTokens whole(1);
  ASSERT_TRUE(tokenize(lexer, code, [&](const Token& token) { addLines(whole, token); }));
  const std::vector<std::string_view> lines = text::splitLines(code);
  // Different sizes move the cuts, so a comment or string gets broken at different places.
  for (std::size_t size : {1, 2, 3}) {
    LineTokens stretched;
    LineState state;
    for (std::size_t first = 0; first < lines.size(); first += size) {
      const std::size_t last = std::min(first + size, lines.size()) - 1;
      // Spans from the first line's start to the last line's end, keeping the feeds between them.
      // This needs the split lines to be views into `code`.
      const std::string_view stretch(lines[first].data(),
                                     static_cast<std::size_t>(lines[last].data() + lines[last].size() - lines[first].data()));
      // The feed between two stretches is in neither of them, so addLines never sees it; the new
      // line is opened here.
      stretched.emplace_back();
      auto after = tokenizeFrom(lexer, stretch, state, [&](const Token& token) { addLines(stretched, token); });
      ASSERT_TRUE(after) << after.error().message();
      // Without this the next stretch would start as if nothing were open, and the tail of a
      // comment would be read as code.
      state = *after;
    }
    EXPECT_EQ(stretched, whole) << "stretches of " << size << " lines";
  }
}

// The samples hold comments, raw and triple-quoted strings, template text and fenced code running
// over several lines, some with an empty line inside.
INSTANTIATE_TEST_SUITE_P(
    Texts, TokenizeInStretches,
    ::testing::Values(Stretched{"cpp", "int a; /* one\ntwo\n\nthree */ int b;\nauto s = R\"(raw\nstill raw)\";\nint c;"},
                      Stretched{"python", "x = '''doc\nstring\n'''\ndef f():\n    return \"\"\"a\n\nb\"\"\"\n# done"},
                      Stretched{"javascript", "const t = `line\n${x}\nend`;\n/*\n * note\n */\nlet y = 2;"},
                      Stretched{"markdown", "# Title\n\n```\ncode\n```\n- item"},
                      Stretched{"text", "plain\n\nlines"}));

TEST(Tokenize, MarkdownHeadingsAreHeadings) {
  const auto tokens = tokensOf("markdown", "## Setup\ntext\n");
  EXPECT_EQ(typeOf(tokens, "Setup"), TokenType::GenericHeading);
}

}  // namespace
}  // namespace ozmira::highlight
