/*
 * Turns one markdown source line into styled display lines in two steps: textLineFormOf picks the
 * rule the line falls under and captures its parts, then renderMarkdownTextLine draws it from
 * them. isMarkdownTextParagraph asks the same classifier, so its answer agrees with what is drawn.
 * Inline markup is rendered before the line's own colours are put around it, and the wrap comes
 * after that, on styled text.
 */
#include "tui/timeline/markdown_text_line.h"

#include <re2/re2.h>

#include <algorithm>

#include "text/escape.h"
#include "text/repeat.h"
#include "text/style.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown_inline.h"
#include "tui/timeline/markdown_patterns.h"
#include "tui/timeline/markdown_plain_line.h"
#include "tui/timeline/markdown_wrap.h"

namespace ozmira::tui {
namespace {

// The markup is parsed on the source text first and coloured afterwards, so the inline parser does
// not meet escape sequences added here.
std::string inBody(text::Color bodyColor, std::string_view markdown) {
  return text::Style().foreground(bodyColor).render(renderInlineMarkdown(markdown));
}

// The rule renderMarkdownTextLine draws a line by, the first that applies,
// and the parts of the line its pattern captured.
struct textLineForm {
  // Listed in the order textLineFormOf tries them. paragraph is the default, so a line that no
  // rule takes needs no assignment.
  enum rule { empty, heading, task, bullet, ordered, quote, horizontalRule, paragraph };
  rule of = paragraph;
  // Views into the line that was classified, not copies, so that line must outlive the form. For
  // list items and quotes a is the indentation; for a heading it is the run of "#", whose length
  // is the level.
  re2::StringPiece a, b, c, d;
};

// The order of the tests matters: a task item would also match as a bullet, so the task pattern is
// tried first.
textLineForm textLineFormOf(std::string_view line, std::string_view trimmed) {
  textLineForm form;
  // This return also keeps line.front() below from being called on an empty line.
  if (trimmed.empty()) {
    form.of = textLineForm::empty;
    return form;
  }
  // A pattern whose marker is not the line's lead cannot match: it is not run.
  const char lead = markdownLineLead(line);
  const bool bulletLead = lead == '-' || lead == '*' || lead == '+';
  // Looks at the first byte and not at the lead, so " # indented" is not a heading.
  if (line.front() == '#' && RE2::FullMatch(line, markdownHeadingPattern, &form.a, &form.b)) {
    form.of = textLineForm::heading;
  } else if (bulletLead && RE2::FullMatch(line, markdownTaskPattern, &form.a, &form.b, &form.c, &form.d)) {
    form.of = textLineForm::task;
  } else if (bulletLead && RE2::FullMatch(line, markdownBulletPattern, &form.a, &form.b, &form.c)) {
    form.of = textLineForm::bullet;
  } else if (lead >= '0' && lead <= '9' && RE2::FullMatch(line, markdownOrderedPattern, &form.a, &form.b, &form.c)) {
    form.of = textLineForm::ordered;
  } else if (lead == '>' && RE2::FullMatch(line, markdownQuotePattern, &form.a, &form.b)) {
    form.of = textLineForm::quote;
  } else if (isMarkdownRule(trimmed)) {
    // Reached by "---" and "-- -", where no blank follows the first mark. "- - -" was already
    // taken as a bullet with the text "- -".
    form.of = textLineForm::horizontalRule;
  }
  return form;
}

}  // namespace

std::vector<std::string> renderMarkdownTextLine(std::string_view line, std::string_view trimmed, int w,
                                                text::Color bodyColor) {
  const textLineForm form = textLineFormOf(line, trimmed);
  // A string of its own, because + does not join a view to a string.
  const std::string a(form.a);
  switch (form.of) {
    case textLineForm::empty: return {""};
    case textLineForm::heading: return renderMarkdownHeading(static_cast<int>(form.a.size()), form.b, w);
    case textLineForm::task: {
      // Whatever was captured between the brackets counts as done unless it is a blank, so "x" and
      // "X" are alike.
      const bool done = form.c != " ";
      const std::string glyph = done ? text::Style().foreground(colorGreen).render("☑")
                                     : text::Style().foreground(colorMuted).render("☐");
      // A done item is dimmed and does not use bodyColor.
      const std::string item = done ? dimStyle.render(renderInlineMarkdown(form.d)) : inBody(bodyColor, form.d);
      return markdownWrapLine(a + glyph + " " + item, w);
    }
    case textLineForm::bullet:
      // Depth comes from bytes, not cells: one tab is n = 1 and gives "•", though the tab is drawn
      // as four blanks.
      return markdownWrapLine(a + markdownBulletMarker(a.size()) + " " + inBody(bodyColor, form.c), w);
    case textLineForm::ordered:
      return markdownWrapLine(a + text::Style().foreground(colorAccent).render(form.b) + " " +
                                  inBody(bodyColor, form.c),
                              w);
    case textLineForm::quote: {
      const std::string quoted =
          text::Style().italic(true).foreground(colorMuted).render(renderInlineMarkdown(form.b));
      return markdownWrapLine(a + text::Style().foreground(colorPurple).render("│") + " " + quoted, w);
    }
    case textLineForm::horizontalRule:
      // At w = 30 the rule is 28 cells and the wrap pads it to 30. The floor of 3 keeps the repeat
      // count positive if w is very small.
      return markdownWrapLine(text::Style().foreground(colorBorder).render(text::repeat("─", std::max(w - 2, 3))),
                              w);
    case textLineForm::paragraph: break;
  }
  return markdownWrapLine(inBody(bodyColor, line), w);
}

bool isMarkdownTextParagraph(std::string_view line, std::string_view trimmed) {
  return textLineFormOf(line, trimmed).of == textLineForm::paragraph;
}

std::vector<std::string> renderMarkdownHeading(int level, std::string_view text, int w) {
  const std::string heading = renderInlineMarkdown(text);
  const text::Style accentBold = text::Style().bold(true).foreground(colorAccent);
  if (level == 1) {
    std::vector<std::string> lines = markdownWrapLine(accentBold.render(heading), w);
    // Measured without escape sequences and after the markup is gone, so "**bold** `code`" counts
    // 9 cells. "Hi" is raised to 8, and a text of 28 cells at w = 12 is cut to 12.
    const int rule = std::min(std::max(text::stringWidth(text::strip(heading)), 8), w);
    // Added after the wrap, so it sits once under the last line of a long heading and is not
    // padded to w.
    lines.push_back(text::Style().foreground(colorBorder).render(text::repeat("─", rule)));
    return lines;
  }
  if (level == 2) {
    return markdownWrapLine(text::Style().foreground(colorAccent).render("▍") + accentBold.render(heading), w);
  }
  const text::Color color = level == 3 ? colorText : colorMuted;
  return markdownWrapLine(text::Style().bold(true).foreground(color).render(heading), w);
}

std::string markdownBulletMarker(std::size_t n) {
  // Integer division pairs the byte counts: 0 and 1 give "•", 2 and 3 "◦", 4 and 5 "▪", and 6
  // starts again.
  switch ((n / 2) % 3) {
    case 0: return text::Style().foreground(colorAccent).render("•");
    case 1: return text::Style().foreground(colorMuted).render("◦");
    default: return text::Style().foreground(colorDim).render("▪");
  }
}

bool isMarkdownRule(std::string_view trimmed) {
  // Blanks count towards the three bytes, so "- -" passes with two marks.
  if (trimmed.size() < 3) return false;
  // Every mark is the first, and only a rule's mark can be that: a long
  // line of prose is told at its start.
  const std::size_t lead = trimmed.find_first_not_of(" \t");
  // Three or more blanks get past the size check and have no mark to read at lead.
  if (lead == std::string_view::npos) return false;
  const char first = trimmed[lead];
  if (first != '-' && first != '_' && first != '*') return false;
  return std::all_of(trimmed.begin() + static_cast<std::ptrdiff_t>(lead), trimmed.end(),
                     [first](char ch) { return ch == first || ch == ' ' || ch == '\t'; });
}

}  // namespace ozmira::tui
