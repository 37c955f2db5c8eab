#pragma once

// Splitting a block of text into its lines, and joining lines into one.

#include <string>
#include <string_view>
#include <vector>

namespace ozmira::text {

// The lines of s split at '\n'; "" is one empty line, "a\n" is "a" and "".
inline std::vector<std::string_view> splitLines(std::string_view s) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = s.find('\n', start);
    lines.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// The lines joined with '\n' between them.
inline std::string joinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += lines[i];
  }
  return joined;
}

}  // namespace ozmira::text
