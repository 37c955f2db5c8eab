#pragma once

// A fenced code block drawn as a rounded box with its language in the top
// edge and its code highlighted inside.

#include <string>
#include <string_view>
#include <vector>

namespace ozmira::tui {

// The box's lines, each exactly w cells (w below 8 counts as 8):
//   ╭─ python ─────╮
//   │ print(1)     │
//   ╰──────────────╯
// The label is the tag in lower case ("code" for a blank tag), clipped to
// the room the top edge has; code lines wider than the box are cut with
// "..."; blank code gives one empty row.
std::vector<std::string> renderMarkdownCodeBlock(const std::vector<std::string>& body, std::string_view language,
                                                 int w);

// The box's edges and rows one at a time, as renderMarkdownCodeBlock draws
// them: for a block drawn a stretch of its rows at a time.
class markdownCodeFrame {
 public:
  explicit markdownCodeFrame(int w);

  std::string top(std::string_view language) const;
  // The row of a code line as the highlighter coloured it.
  std::string row(std::string_view highlighted) const;
  std::string bottom() const;

 private:
  int w_;
  int inner_;
  std::string left_, right_;
};

}  // namespace ozmira::tui
