#pragma once

// How the timeline is shown, and the clickable ranges of its rendered lines.

#include <cstdint>
#include <string>
#include <string_view>

namespace ozmira::tui {

enum timelineViewMode : int64_t {
  timelineViewFull = 0,
  timelineViewCompact = 1,
};

// "full" or "compact".
std::string_view String(timelineViewMode view);

// A clickable line range of the rendered timeline, both lines inclusive,
// counted from 0.
struct timelineHit {
  std::string Key;
  int64_t StartLine = 0;
  int64_t EndLine = 0;

  bool operator==(const timelineHit&) const = default;
};

// A click target as one entry's renderer returns it: lines counted from the
// entry's first line.
using relativeTimelineHit = timelineHit;

}  // namespace ozmira::tui
