/*
 * Checks the two-column lines from two sides. The text with its escapes stripped shows column
 * positions and clipping, and the decoded cell grid shows colour and weight at the first cell of
 * each column.
 */
#include "tui/kit/styled_lines.h"

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "tui/kit/palette.h"

namespace ozmira::tui {
namespace {

class StyledLines : public testing::Test {
 protected:
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }
};

TEST_F(StyledLines, FieldLineColumnsAndColours) {
  const std::string line = fieldLine("Path", "/tmp/project", 40);
  EXPECT_EQ(text::strip(line), "Path       /tmp/project");
  const text::CellGrid grid = text::decodeCells(line);
  EXPECT_EQ(grid.at(0, 0).foreground, text::SgrColor::of(colorDim));
  EXPECT_EQ(grid.at(0, 11).foreground, text::SgrColor::of(colorText));
}

TEST_F(StyledLines, FieldLineClipsTheValue) {
  // The value gets 20 - 11 = 9 cells, six letters and three dots. At width 5 the difference is
  // negative and the floor of 4 leaves one letter.
  EXPECT_EQ(text::strip(fieldLine("Key", "abcdefghijkl", 20)), "Key        abcdef...");
  // At least 4 cells for the value, however narrow the line.
  EXPECT_EQ(text::strip(fieldLine("Key", "abcdefghijkl", 5)), "Key        a...");
  EXPECT_EQ(text::strip(fieldLine("Key", "a\x1b[2Jb", 20)), "Key        ab");
}

TEST_F(StyledLines, CommandLineColumnsAndColours) {
  const std::string line = commandLine("/help", "Show commands");
  EXPECT_EQ(text::strip(line), "/help         Show commands");
  const text::CellGrid grid = text::decodeCells(line);
  EXPECT_TRUE(grid.at(0, 0).bold);
  EXPECT_EQ(grid.at(0, 0).foreground, text::SgrColor::of(colorAccent));
  // Cell 14 is the first one after the command's column, so bold and the accent colour must have
  // ended by here.
  EXPECT_FALSE(grid.at(0, 14).bold);
  EXPECT_EQ(grid.at(0, 14).foreground, text::SgrColor::of(colorMuted));
}

}  // namespace
}  // namespace ozmira::tui
