#pragma once

// A unit's lines as the render cache keeps them: the text of all of them
// in one buffer of exactly their size. A timeline holds hundreds of
// thousands of lines; one allocation each, with the spare room each grew
// with while it was built, held more than the text itself, and freeing
// them by the million made the allocator stall.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tui/timeline/tool_rows.h"

namespace ozmira::tui {

class packedLines {
 public:
  packedLines() = default;
  explicit packedLines(const std::vector<std::string>& lines);

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](size_t i) const {
    const uint32_t from = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(from, ends_[i] - from);
  }
  std::string_view front() const { return (*this)[0]; }
  std::string_view back() const { return (*this)[size() - 1]; }

 private:
  std::string text_;
  std::vector<uint32_t> ends_;  // of each line in text_
};

// A renderer's lines and click targets, packed.
struct packedTimelineLines {
  explicit packedTimelineLines(timelineLines&& rendered) : lines(rendered.lines), hits(std::move(rendered.hits)) {}

  packedLines lines;
  std::vector<relativeTimelineHit> hits;
};

}  // namespace ozmira::tui
