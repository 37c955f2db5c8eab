#pragma once

// Which entries of a scrolling list are drawn, and how its cursor steps.

namespace ozmira::tui {

// The half-open range [start, end) of list entries to draw.
struct listWindow {
  int start = 0;
  int end = 0;

  bool operator==(const listWindow&) const = default;
};

// v = min(rows, total) entries around the selection: start = selected - v/2,
// then at most total - v, then at least 0. (0, 0) for an empty list.
//   visibleWindow(5, 10, 4) == {3, 7}
listWindow visibleWindow(int selected, int total, int rows);

// The 1-based position of a "%d/%d" counter: 0 for an empty list, else
// clamp(selected, 0, total-1) + 1.
int safePosition(int selected, int total);

// index + delta wrapped around into 0..n-1 (the keys); 0 when n <= 0.
int wrapIndex(int index, int delta, int n);

// index + delta clamped to 0..n-1 (the wheel); 0 when n <= 0.
int moveClamped(int index, int delta, int n);

}  // namespace ozmira::tui
