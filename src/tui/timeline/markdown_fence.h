#pragma once

// Fenced code blocks in markdown: the line that opens one and the lines it
// holds.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ozmira::tui {

struct markdownFence {
  std::string marker;    // "```" or "~~~", however long the fence line's run
  std::string language;  // the rest of the line, trimmed; may be empty
};

// The line without its trailing blanks and tabs, as markdown lines are read.
std::string_view withoutTrailingBlanks(std::string_view line);

// The fence a trimmed line opens: it starts with three backticks or three
// tildes; the language is what follows the run of backticks and tildes.
std::optional<markdownFence> markdownFenceMarker(std::string_view trimmed);

// The first line after the fence's closing one (collectMarkdownFence's
// `next`), without collecting the body.
std::size_t markdownFenceEnd(const std::vector<std::string_view>& lines, std::size_t start, std::string_view marker);

struct markdownFenceBody {
  std::vector<std::string> lines;
  std::size_t next = 0;  // the first line after the closing one
};

// The body from `start` on, up to the first line whose trimmed form starts
// with the marker (text after it ignored), or to the end when no line
// closes it. Body lines lose trailing blanks and tabs; each tab becomes four
// blanks.
markdownFenceBody collectMarkdownFence(const std::vector<std::string_view>& lines, std::size_t start,
                                       std::string_view marker);

}  // namespace ozmira::tui
