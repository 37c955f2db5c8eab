#pragma once

// A unit's lines as the render cache keeps them: their text in buffers of
// exactly its size, shared between renders. A timeline holds hundreds of
// thousands of lines; one allocation each, with the spare room each grew
// with while it was built, held more than the text itself. A unit drawn
// member by member keeps the buffers of the members that did not change,
// so a run that grows by one member copies none of the others' rows.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tui/timeline/tool_rows.h"

namespace ozmira::tui {

class packedLines {
 public:
  packedLines() = default;
  // The lines in one buffer.
  explicit packedLines(const std::vector<std::string>& lines) { append(lines); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view operator[](size_t i) const;
  std::string_view front() const { return (*this)[0]; }
  std::string_view back() const { return (*this)[size_ - 1]; }

  // Appends the lines in a buffer of their own.
  void append(const std::vector<std::string>& lines);
  // Appends lines [first, first + count) of `from`, sharing its buffers.
  void appendShared(const packedLines& from, size_t first, size_t count);

 private:
  // One allocation: the line count, the end of each line in the text, then
  // the text.
  using buffer = std::shared_ptr<const uint32_t[]>;
  static std::string_view line(const buffer& lines, size_t i);
  // Lines [first, first + count) of a buffer; `end` counts the lines of
  // this segment and of every one before it.
  struct segment {
    buffer lines;
    size_t first = 0;
    size_t count = 0;
    size_t end = 0;
  };
  // Copies `lines` only when it starts a segment: a range that goes on
  // from the last one extends it.
  void push(const buffer& lines, size_t first, size_t count);
  // The segment that holds line i; the segments after it follow it.
  const segment* segmentHolding(size_t i) const;

  segment first_;
  std::vector<segment> more_;  // every segment, once there are two or more
  size_t size_ = 0;
};

// A renderer's lines and click targets, packed.
struct packedTimelineLines {
  packedTimelineLines() = default;
  explicit packedTimelineLines(timelineLines&& rendered) : lines(rendered.lines), hits(std::move(rendered.hits)) {}

  packedLines lines;
  std::vector<relativeTimelineHit> hits;
};

}  // namespace ozmira::tui
