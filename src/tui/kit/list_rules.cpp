/*
 * Pure index arithmetic for lists: it picks the range of entries to draw and steps the cursor,
 * keeping no state between calls.
 */
#include "tui/kit/list_rules.h"

#include <algorithm>
#include <cstdint>

namespace ozmira::tui {

listWindow visibleWindow(int selected, int total, int rows) {
  if (total <= 0) return {};
  const int visible = std::max(std::min(rows, total), 0);
  int start = selected - visible / 2;
  // Near the end the window stops moving: selected 9 of 10 with 4 rows gives 7, lowered to 6.
  start = std::max(std::min(start, total - visible), 0);
  return {start, start + visible};
}

int safePosition(int selected, int total) {
  if (total <= 0) return 0;
  return std::clamp(selected, 0, total - 1) + 1;
}

int wrapIndex(int index, int delta, int n) {
  if (n <= 0) return 0;
  // The sum is taken in 64 bits, since index + delta may overflow an int.
  const std::int64_t sum = static_cast<std::int64_t>(index) + delta;
  // % keeps the sign of the sum: -1 % 5 is -1, and adding 5 before the second % gives 4.
  return static_cast<int>(((sum % n) + n) % n);
}

int moveClamped(int index, int delta, int n) {
  if (n <= 0) return 0;
  const std::int64_t sum = static_cast<std::int64_t>(index) + delta;
  return static_cast<int>(std::clamp<std::int64_t>(sum, 0, n - 1));
}

}  // namespace ozmira::tui
