/*
 * Checks the viewport's two jobs apart: what view() draws for a given size and offset, and where
 * the offset lands after scrolling, new content or a new height. Most tests use numbered lines, so
 * that a row tells its own index; a counting source shows when lines are read.
 */
#include "widgets/viewport.h"

#include <gtest/gtest.h>

#include <string>

#include "text/escape.h"
#include "text/width.h"

namespace ozmira::widgets {
namespace {

// No line break follows the last line, so splitting gives exactly count lines.
std::string numberedLines(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += '\n';
    out += "line " + std::to_string(i);
  }
  return out;
}

TEST(Viewport, ShowsTheRowsFromTheOffset) {
  Viewport viewport(10, 3);
  viewport.setContent(numberedLines(10));
  EXPECT_EQ(viewport.view(), "line 0    \nline 1    \nline 2    ");
  viewport.setYOffset(4);
  EXPECT_EQ(viewport.view(), "line 4    \nline 5    \nline 6    ");
  EXPECT_EQ(viewport.totalLineCount(), 10);
  EXPECT_EQ(viewport.visibleLineCount(), 3);
}

// Counts the lines read, to show only the rows in view are.
class countingSource final : public LineSource {
 public:
  explicit countingSource(size_t lines) : lines_(lines) {}
  size_t lineCount() const override { return lines_; }
  // The result points into text_, which the next call overwrites, so a caller has to copy a line
  // before asking for another. The members are mutable because reading a source is const.
  std::string_view line(size_t index) const override {
    ++reads;
    text_ = "row " + std::to_string(index);
    return text_;
  }
  mutable int reads = 0;

 private:
  size_t lines_;
  mutable std::string text_;
};

TEST(Viewport, ASharedSourceIsReadOnlyForTheRowsInView) {
  auto source = std::make_shared<countingSource>(1000000);
  Viewport viewport(8, 2);
  viewport.setContent(source);
  viewport.gotoBottom();
  EXPECT_EQ(viewport.yOffset(), 999998);
  // Scrolling needs the line count alone, so a million lines cost no reads.
  EXPECT_EQ(source->reads, 0);
  // "row 999998" and "row 999999" are 10 cells each; cut to 8 they look the same.
  EXPECT_EQ(viewport.view(), "row 9999\nrow 9999");
  EXPECT_EQ(source->reads, 2);
}

TEST(Viewport, RowsAreCutOrPaddedToTheWidth) {
  Viewport viewport(6, 4);
  viewport.setContent("short\n\x1b[1mbold text here\x1b[0m\n日本語日本\nx");
  const std::string view = viewport.view();
  // Escapes take no cells, so six letters of the bold row remain. The wide characters take two
  // cells each, so three fill the row.
  const std::vector<std::string> expected = {"short ", "bold t", "日本語", "x     "};
  std::size_t start = 0;
  for (const auto& row : expected) {
    const std::size_t end = view.find('\n', start);
    // The last row has no line break: end is npos, and substr then takes the rest.
    const std::string line = view.substr(start, end == std::string::npos ? end : end - start);
    EXPECT_EQ(text::strip(line), row);
    EXPECT_EQ(text::stringWidth(line), 6);
    // After the last row this wraps to 0, but the loop is over by then.
    start = end + 1;
  }
  // The styled row keeps its escapes.
  EXPECT_NE(view.find("\x1b[1m"), std::string::npos);
}

TEST(Viewport, ShortContentIsFilledWithBlankRows) {
  Viewport viewport(3, 4);
  viewport.setContent("a\nb");
  EXPECT_EQ(viewport.view(), "a  \nb  \n   \n   ");
  // The two filler rows are not content and do not count.
  EXPECT_EQ(viewport.visibleLineCount(), 2);
  // When everything fits, 0 is both the first and the last offset, so the view is at the top and
  // at the bottom at once.
  EXPECT_TRUE(viewport.atTop());
  EXPECT_TRUE(viewport.atBottom());
  EXPECT_DOUBLE_EQ(viewport.scrollPercent(), 1.0);
}

TEST(Viewport, OffsetStaysInsideTheContent) {
  struct Case {
    int set;
    int expected;
  };
  // 10 lines in 4 rows: the offset runs from 0 to 6.
  for (auto [set, expected] : {Case{-5, 0}, {0, 0}, {3, 3}, {6, 6}, {7, 6}, {100, 6}}) {
    Viewport viewport(5, 4);
    viewport.setContent(numberedLines(10));
    viewport.setYOffset(set);
    EXPECT_EQ(viewport.yOffset(), expected) << set;
  }
}

TEST(Viewport, ScrollingByLinesAndPages) {
  Viewport viewport(5, 4);
  viewport.setContent(numberedLines(20));  // offsets 0..16
  viewport.lineDown(3);
  EXPECT_EQ(viewport.yOffset(), 3);
  viewport.lineUp(1);
  EXPECT_EQ(viewport.yOffset(), 2);
  viewport.lineUp(10);
  EXPECT_EQ(viewport.yOffset(), 0);
  EXPECT_TRUE(viewport.atTop());
  viewport.pageDown();
  EXPECT_EQ(viewport.yOffset(), 4);
  viewport.halfPageDown();
  // Half of the 4 rows is 2, so 4 becomes 6.
  EXPECT_EQ(viewport.yOffset(), 6);
  viewport.pageUp();
  EXPECT_EQ(viewport.yOffset(), 2);
  viewport.halfPageUp();
  EXPECT_EQ(viewport.yOffset(), 0);
  viewport.gotoBottom();
  EXPECT_EQ(viewport.yOffset(), 16);
  EXPECT_TRUE(viewport.atBottom());
  EXPECT_FALSE(viewport.atTop());
  viewport.lineDown(5);
  // Scrolling on at the end stays at 20 - 4 = 16.
  EXPECT_EQ(viewport.yOffset(), 16);
  viewport.gotoTop();
  EXPECT_EQ(viewport.yOffset(), 0);
}

TEST(Viewport, ScrollPercent) {
  Viewport viewport(5, 4);
  viewport.setContent(numberedLines(12));  // offsets 0..8
  EXPECT_DOUBLE_EQ(viewport.scrollPercent(), 0.0);
  viewport.setYOffset(2);
  // The share is taken of the 8 possible offsets, not of the 12 lines: 2 / 8.
  EXPECT_DOUBLE_EQ(viewport.scrollPercent(), 0.25);
  viewport.setYOffset(8);
  EXPECT_DOUBLE_EQ(viewport.scrollPercent(), 1.0);
}

TEST(Viewport, ShorterContentOrTallerViewClampsTheOffset) {
  Viewport viewport(5, 4);
  viewport.setContent(numberedLines(20));
  viewport.gotoBottom();
  viewport.setContent(numberedLines(6));
  // The old offset of 16 comes down to the new maximum, 6 - 4.
  EXPECT_EQ(viewport.yOffset(), 2);
  viewport.setHeight(10);
  // Ten rows hold all six lines, which leaves 0 as the only offset.
  EXPECT_EQ(viewport.yOffset(), 0);
  EXPECT_EQ(viewport.height(), 10);
}

TEST(Viewport, EmptyViewport) {
  Viewport viewport;
  // With a height of 0 there are no rows, and no content is needed to draw them.
  EXPECT_EQ(viewport.view(), "");
  viewport.setContent("");
  // An empty text is one empty line, unlike no content at all, which counts 0.
  EXPECT_EQ(viewport.totalLineCount(), 1);
  viewport.setHeight(2);
  viewport.lineDown(3);
  EXPECT_EQ(viewport.yOffset(), 0);
}

}  // namespace
}  // namespace ozmira::widgets
