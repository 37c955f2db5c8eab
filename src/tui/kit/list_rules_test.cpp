/*
 * Checks the list arithmetic at its edges: empty lists, selections outside the list, row counts of
 * zero or less, and sums beyond the int range. The window cases run as a table, the cursor
 * functions as direct calls. A printer for listWindow makes a failed comparison readable.
 */
#include "tui/kit/list_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace ozmira::tui {

// It stands in the namespace of listWindow, outside the unnamed one, because GoogleTest finds it
// by argument-dependent lookup.
void PrintTo(const listWindow& w, std::ostream* out) { *out << "[" << w.start << ", " << w.end << ")"; }

namespace {

struct WindowCase {
  int selected, total, rows;
  listWindow want;
};

class VisibleWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(VisibleWindow, Range) {
  const WindowCase& c = GetParam();
  EXPECT_EQ(visibleWindow(c.selected, c.total, c.rows), c.want);
}

// Selected 2 of 3 with 4 rows: 3 entries are visible, and start is 2 - 1 = 1, lowered to 0. With
// no visible rows the range is empty but still starts at the selection, {4, 4}.
INSTANTIATE_TEST_SUITE_P(Cases, VisibleWindow,
                         testing::Values(WindowCase{0, 10, 4, {0, 4}}, WindowCase{5, 10, 4, {3, 7}},
                                         WindowCase{9, 10, 4, {6, 10}}, WindowCase{2, 3, 4, {0, 3}},
                                         WindowCase{0, 0, 4, {0, 0}}, WindowCase{-3, 10, 4, {0, 4}},
                                         WindowCase{40, 10, 4, {6, 10}}, WindowCase{5, 10, 5, {3, 8}},
                                         WindowCase{4, 10, 1, {4, 5}}, WindowCase{4, 10, 0, {4, 4}},
                                         WindowCase{4, 10, -2, {4, 4}}, WindowCase{0, -1, 4, {0, 0}}));

TEST(SafePosition, OneBasedAndClamped) {
  EXPECT_EQ(safePosition(7, 3), 3);
  EXPECT_EQ(safePosition(-1, 3), 1);
  EXPECT_EQ(safePosition(0, 0), 0);
  EXPECT_EQ(safePosition(1, 3), 2);
}

TEST(WrapIndex, WrapsAround) {
  EXPECT_EQ(wrapIndex(0, -1, 5), 4);
  EXPECT_EQ(wrapIndex(4, 1, 5), 0);
  EXPECT_EQ(wrapIndex(2, 1, 5), 3);
  // More than two full turns back: -11 % 5 is -1, which wraps to 4.
  EXPECT_EQ(wrapIndex(0, -11, 5), 4);
  EXPECT_EQ(wrapIndex(3, 7, 0), 0);
  EXPECT_EQ(wrapIndex(3, 7, -2), 0);
  EXPECT_EQ(wrapIndex(INT_MAX, 1, 7), static_cast<int>((static_cast<long long>(INT_MAX) + 1) % 7));
}

TEST(MoveClamped, StopsAtTheEnds) {
  EXPECT_EQ(moveClamped(1, -3, 5), 0);
  EXPECT_EQ(moveClamped(3, 3, 5), 4);
  EXPECT_EQ(moveClamped(1, 3, 5), 4);
  EXPECT_EQ(moveClamped(4, -3, 5), 1);
  EXPECT_EQ(moveClamped(2, 3, 0), 0);
  EXPECT_EQ(moveClamped(INT_MAX, 3, 5), 4);
}

}  // namespace
}  // namespace ozmira::tui
