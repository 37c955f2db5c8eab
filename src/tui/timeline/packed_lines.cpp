#include "tui/timeline/packed_lines.h"

namespace ozmira::tui {

packedLines::packedLines(const std::vector<std::string>& lines) {
  size_t total = 0;
  for (const auto& line : lines) total += line.size();
  text_.reserve(total);
  ends_.reserve(lines.size());
  for (const auto& line : lines) {
    text_ += line;
    ends_.push_back(static_cast<uint32_t>(text_.size()));
  }
}

}  // namespace ozmira::tui
