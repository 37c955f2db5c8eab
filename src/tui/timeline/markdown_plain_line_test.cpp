#include "tui/timeline/markdown_plain_line.h"

#include <re2/re2.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/format.h"
#include "text/cellgrid.h"
#include "text/color.h"
#include "text/repeat.h"
#include "text/style.h"
#include "text/width.h"
#include "tui/kit/display_text.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown_inline.h"
#include "tui/timeline/markdown_patterns.h"
#include "tui/timeline/markdown_test_support.h"
#include "tui/timeline/markdown_text_line.h"
#include "tui/timeline/markdown_wrap.h"

namespace ozmira::tui {
namespace {

// A source line's display lines with every line pattern tried in turn:
// the renderer before it learnt to skip patterns by the line's lead and
// plain lines altogether.
std::vector<std::string> everyPatternTried(std::string_view line, std::string_view trimmed, int w,
                                           text::Color bodyColor) {
  if (trimmed.empty()) return {""};
  const auto inBody = [&](std::string_view markdown) {
    return text::Style().foreground(bodyColor).render(renderInlineMarkdown(markdown));
  };
  std::string a, b, c, d;
  if (RE2::FullMatch(line, markdownHeadingPattern, &a, &b)) {
    return renderMarkdownHeading(static_cast<int>(a.size()), b, w);
  }
  if (RE2::FullMatch(line, markdownTaskPattern, &a, &b, &c, &d)) {
    const bool done = c != " ";
    const std::string glyph =
        done ? text::Style().foreground(colorGreen).render("☑") : text::Style().foreground(colorMuted).render("☐");
    const std::string item = done ? dimStyle.render(renderInlineMarkdown(d)) : inBody(d);
    return markdownWrapLine(a + glyph + " " + item, w);
  }
  if (RE2::FullMatch(line, markdownBulletPattern, &a, &b, &c)) {
    return markdownWrapLine(a + markdownBulletMarker(a.size()) + " " + inBody(c), w);
  }
  if (RE2::FullMatch(line, markdownOrderedPattern, &a, &b, &c)) {
    return markdownWrapLine(a + text::Style().foreground(colorAccent).render(b) + " " + inBody(c), w);
  }
  if (RE2::FullMatch(line, markdownQuotePattern, &a, &b)) {
    const std::string quoted = text::Style().italic(true).foreground(colorMuted).render(renderInlineMarkdown(b));
    return markdownWrapLine(a + text::Style().foreground(colorPurple).render("│") + " " + quoted, w);
  }
  if (isMarkdownRule(trimmed)) {
    return markdownWrapLine(text::Style().foreground(colorBorder).render(text::repeat("─", std::max(w - 2, 3))), w);
  }
  return markdownWrapLine(inBody(line), w);
}

// Random source lines from pieces that matter to markdown and to widths:
// markers, inline markup, escapes, wide and combining characters, tabs,
// Unicode spaces, controls and invalid bytes; sanitised and trimmed at the
// end as the renderer does.
class RandomLines {
 public:
  explicit RandomLines(unsigned seed) : random_(seed) {}

  // Every other line only of pieces that start no markup, so that many
  // reach the quick path.
  std::string next() {
    static const std::vector<std::string_view> pieces = {
        "word", "a", "Zz", " ", " ", "  ", "\t", "日本語", "한", "\U0001F600", "e\u0301", "\u00A0", "\u3000", "\x01",
        "\x1b[31m", "\x1b", "\x7f", "\xc2\x85", "\xff", "\u202E", ".", ",", "|", "\\", "7", ":", "_", "/",
        // Markup from here on.
        "#", "##", "# ", "- ", "* ", "+ ", "-", "*", "**", "***", "__", "~", "~~", "`", "``", "[", "]", "(", ")", "](",
        "1. ", "12) ", "> ", ">", "[ ] ", "[x] ", "http://h.example/p", "https://", "://", "---", "___",
    };
    constexpr std::size_t kPlainPieces = 28;
    const std::size_t choices = plain_ ? kPlainPieces : pieces.size();
    plain_ = !plain_;
    std::string out;
    const std::size_t count = random_() % 40;
    for (std::size_t i = 0; i < count; ++i) out += pieces[random_() % choices];
    const std::string safe = sanitizeDisplayText(out);
    std::string_view line = safe;
    line.remove_suffix(line.size() - std::min(line.size(), line.find_last_not_of(" \t") + 1));
    return std::string(line);
  }
  int width() { return 8 + static_cast<int>(random_() % 60); }

 private:
  std::mt19937 random_;
  bool plain_ = false;
};

class PlainMarkdownLine : public markdown_testing::TrueColorTest {};

TEST_F(PlainMarkdownLine, DrawsEveryLineAsTryingEveryPatternDoes) {
  RandomLines lines(43);
  int plain = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string line = lines.next();
    const std::string_view trimmed = base::trimSpace(line);
    const int w = lines.width();
    std::vector<std::string> expected = everyPatternTried(line, trimmed, w, colorText);
    EXPECT_EQ(renderMarkdownTextLine(line, trimmed, w, colorText), expected) << "line " << line << " width " << w;
    if (!trimmed.empty() && isPlainMarkdownLine(line, trimmed)) {
      ++plain;
      std::vector<std::string> quick = {"before"};
      plainMarkdownLines(colorText).append(line, w, quick);
      expected.insert(expected.begin(), "before");
      EXPECT_EQ(quick, expected) << "line " << line << " width " << w;
    }
  }
  // The inputs reach the quick path often enough to test it.
  EXPECT_GT(plain, 600);
}

// Lines of one-cell characters take a wrap of their own: runs of blanks
// before, between and after words, and words wider than the line, as the
// general wrap places them, with and without a colour around the line.
TEST_F(PlainMarkdownLine, WrapsLinesOfOneCellCharactersAsTheGeneralWrapDoes) {
  static const std::vector<std::string_view> pieces = {"a", "word", "ab.cd", "   ", " ", "  ", "x", "0123456789abcdef"};
  std::mt19937 random(5);
  for (const text::ColorProfile profile : {text::ColorProfile::TrueColor, text::ColorProfile::NoColor}) {
    text::setDefaultColorProfile(profile);
    for (int round = 0; round < 3000; ++round) {
      std::string line = random() % 3 == 0 ? std::string(random() % 12, ' ') : std::string();
      for (std::size_t i = 0, count = 1 + random() % 30; i < count; ++i) line += pieces[random() % pieces.size()];
      line.erase(line.find_last_not_of(' ') + 1);
      if (line.empty() || !isPlainMarkdownLine(line, base::trimSpace(line))) continue;
      const int w = 8 + static_cast<int>(random() % 20);
      std::vector<std::string> quick;
      plainMarkdownLines(colorText).append(line, w, quick);
      EXPECT_EQ(quick, everyPatternTried(line, base::trimSpace(line), w, colorText))
          << "line \"" << line << "\" width " << w;
    }
  }
}

TEST_F(PlainMarkdownLine, WhatCountsAsPlain) {
  struct Case {
    std::string_view line;
    bool plain;
  };
  const Case cases[] = {
      {"Just prose, with a snake_case name and a: colon.", true},
      {"  indented prose\tand a tab", true},
      {"日本語のテキスト e\u0301 \U0001F600", true},
      {"a number 12. in the middle, or > and - and + and #", true},
      {"2026-12-17 12:00:01 build started", true},  // digits, but no item marker after them
      {"42", true},
      {"3) third", false},
      {"  12.5 seconds", false},  // tried as an item: "12." leads
      {"#hashtag", false},           // "#" leads: tried as a heading
      {"   - item", false},          // a bullet after blanks
      {"\t1. item", false},          // an ordered item after a tab
      {"> quoted", false},
      {"\u00A0---", false},          // a rule once Unicode space is trimmed
      {"___", false},
      {"has `code`", false},
      {"a [link](x)", false},
      {"a *star", false},
      {"~ tilde", false},
      {"dunder __init__", false},
      {"see example.com://x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isPlainMarkdownLine(c.line, base::trimSpace(c.line)), c.plain) << c.line;
}

TEST_F(PlainMarkdownLine, PadsToTheWidthOrWrapsInTheBodyColour) {
  const plainMarkdownLines plain(colorText);
  std::vector<std::string> fitting;
  plain.append("two\twords", 20, fitting);
  ASSERT_EQ(fitting.size(), 1u);
  EXPECT_EQ(markdown_testing::shown(fitting), std::vector<std::string>{"two    words"});
  EXPECT_EQ(text::stringWidth(fitting[0]), 20);
  const text::CellGrid grid = text::decodeCells(fitting[0]);
  EXPECT_EQ(grid.at(0, 0).foreground, markdown_testing::rgb(colorText));
  EXPECT_EQ(grid.at(0, 11).foreground, markdown_testing::rgb(colorText));
  std::vector<std::string> wrapped;
  plain.append("alpha beta gamma delta", 11, wrapped);
  EXPECT_EQ(markdown_testing::shown(wrapped), (std::vector<std::string>{"alpha beta", "gamma delta"}));
}

// Every inline span's match holds one of the texts the renderer looks for
// before it runs the span's pattern.
TEST(InlineSpanNeeds, EveryMatchHoldsOneOfThem) {
  struct Span {
    const RE2& pattern;
    std::initializer_list<std::string_view> needs;
  };
  const Span spans[] = {
      {markdownCodeSpanPattern, {"`"}},  {markdownLinkPattern, {"]("}},   {markdownURLPattern, {"://"}},
      {markdownBoldItalicPattern, {"***"}}, {markdownBoldPattern, {"**", "__"}}, {markdownItalicPattern, {"*"}},
      {markdownStrikePattern, {"~~"}},
  };
  RandomLines lines(7);
  int matched = 0;
  for (int round = 0; round < 5000; ++round) {
    const std::string line = lines.next();
    for (const Span& span : spans) {
      re2::StringPiece whole;
      if (!span.pattern.Match(line, 0, line.size(), RE2::UNANCHORED, &whole, 1)) continue;
      ++matched;
      const std::string_view text(whole.data(), whole.size());
      EXPECT_TRUE(std::any_of(span.needs.begin(), span.needs.end(),
                              [&](std::string_view n) { return text.find(n) != std::string_view::npos; }))
          << line;
    }
  }
  EXPECT_GT(matched, 500);
}

}  // namespace
}  // namespace ozmira::tui
