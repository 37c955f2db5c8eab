#pragma once

// Inline spans of one markdown line: code spans, links, bare web
// addresses, bold, italic and struck-through text.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace ozmira::tui {

// The text (sanitised, tabs as blanks) with its spans styled, in seven
// passes: code spans (orange on the dark background, backticks dropped),
// links ("text (target)", blue and underlined), bare addresses (blue,
// underlined), ***bold italic***, **bold** (or __bold__, or a mix of the
// two), *italic*, ~~struck~~ (dim). Unbalanced markers stay as typed. A
// span that holds an earlier one (bold around a code span) is styled around
// it, so its own style goes on after the inner span ends. Text outside the
// spans carries no style: callers render the result in their line's style.
std::string renderInlineMarkdown(std::string_view text);

// renderInlineMarkdown a bounded stretch of work at a time, for a text of
// megabytes: its passes go on from where the last step left them.
class inlineMarkdownRender {
 public:
  using clock = std::chrono::steady_clock;

  explicit inlineMarkdownRender(std::string_view text);
  // The render of a text sanitised already, which sanitising again would
  // leave as it is: read where it lies, which must outlive the render, its
  // tabs expanded a stretch at a time as the steps go.
  static inlineMarkdownRender ofSanitized(std::string_view safe);
  ~inlineMarkdownRender();
  inlineMarkdownRender(inlineMarkdownRender&&) noexcept;
  inlineMarkdownRender& operator=(inlineMarkdownRender&&) noexcept;

  // Works until it is done or `until` has passed, at least one span or
  // stretch; whether it is done.
  bool step(clock::time_point until);
  // renderInlineMarkdown's text, once done.
  std::string take();

 private:
  struct state;
  std::unique_ptr<state> state_;
};

}  // namespace ozmira::tui
