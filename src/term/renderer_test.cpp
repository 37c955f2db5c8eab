/*
 * Draws frames through the renderer into a terminal emulator and compares the emulator's rows with
 * rows worked out from the frame text alone. Renderer and emulator both keep their state between
 * draws, so each draw also tests the step from the frame before it, and the order of draws within
 * a test matters. What the screen cannot show, such as which lines were sent and whether the
 * screen was cleared, is checked on the bytes.
 */
#include "term/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>
#include <vector>

#include "term/terminal.h"
#include "term/vterm_fixture.h"
#include "text/escape.h"
#include "text/screen_colors.h"
#include "text/utf8.h"

namespace ozmira::term {
namespace {

using testing::Emulator;

// What the screen should show for a frame: its lines without escapes and
// trailing blanks, as many as fit, then blank rows.
std::vector<std::string> expectedRows(const std::string& frame, int height) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (static_cast<int>(out.size()) < height) {
    const std::size_t nl = frame.find('\n', start);
    // Escapes go first, so that a blank followed only by a reset is still trimmed as trailing.
    std::string line = text::strip(frame.substr(start, nl == std::string::npos ? nl : nl - start));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
    // The last line has no newline after it. An empty frame also ends here, after giving one blank
    // row.
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  out.resize(height);
  return out;
}

class RendererTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 40;
  static constexpr int kHeight = 10;

  // Both must have the same height: the renderer cuts the frame at its own, while draw() expects
  // as many rows as the emulator has.
  RendererTest() : emulator_(kWidth, kHeight) { renderer_.resize(kHeight); }

  // Draws frame and returns the bytes written for it.
  std::string draw(const std::string& frame) {
    // A copy, since the next render reuses the string behind the returned reference.
    std::string bytes = renderer_.render(frame);
    emulator_.feed(bytes);
    EXPECT_EQ(emulator_.rows(), expectedRows(frame, emulator_.height())) << "frame:\n" << frame;
    return bytes;
  }

  Emulator emulator_;
  Renderer renderer_;
};

TEST_F(RendererTest, FirstFrameIsDrawnOnAClearedScreen) {
  // Longer than each line of the frame, so its tail would show if the screen were not cleared.
  emulator_.feed("leftover text from before");
  const std::string bytes = draw("title\n\nbody line\nlast");
  EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
}

TEST_F(RendererTest, ChangedAddedAndRemovedLines) {
  draw("one\ntwo\nthree\nfour");
  draw("one\nTWO, longer than before\nthree\nfour");
  draw("one\nt\nthree\nfour");                    // shorter: the rest is erased
  draw("one\nt\nthree\nfour\nfive\nsix");         // lines added
  draw("one\nt");                                 // lines removed
  draw("");                                       // everything removed
  draw("back\n\n\nagain");
}

TEST_F(RendererTest, OnlyChangedLinesAreWrittenWithoutClearing) {
  draw("alpha\nbravo\ncharlie\ndelta");
  const std::string bytes = draw("alpha\nBRAVO\ncharlie\ndelta");
  EXPECT_NE(bytes.find("BRAVO"), std::string::npos);
  for (const char* unchanged : {"alpha", "charlie", "delta"}) {
    EXPECT_EQ(bytes.find(unchanged), std::string::npos) << unchanged;
  }
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[J"), std::string::npos);
}

TEST_F(RendererTest, AnUnchangedFrameWritesNothing) {
  draw("same\nframe");
  // With no row to write, render drops the opening bracket too and returns an empty string.
  EXPECT_TRUE(renderer_.render("same\nframe").empty());
}

TEST_F(RendererTest, EveryFrameIsOneSynchronizedUpdate) {
  // Neighbouring frames must differ, as a repeated one gives no bytes to check. The last step,
  // from three lines to one, leaves the first row alone and consists of erases only.
  for (const std::string frame : {"a\nb", "a\nc", "x\ny\nz", "x"}) {
    const std::string bytes = draw(frame);
    EXPECT_TRUE(bytes.starts_with("\x1b[?2026h")) << frame;
    EXPECT_TRUE(bytes.ends_with("\x1b[?2026l")) << frame;
  }
}

TEST_F(RendererTest, WideCharacters) {
  draw("日本語のテキスト\nab日cd\n＋  New session");
  draw("abc\nab日cd\n＋  New session");        // wide line replaced by a narrow one
  draw("abc\n日本語日本語日本語\n＋  Old session");
  draw("日\n本\n語");
  draw("x日y\n本\n語");
}

TEST_F(RendererTest, StylesStayOnTheirCells) {
  // An unterminated background must not colour the rest of the row or the
  // rows below when they are redrawn.
  draw("\x1b[1;38;2;100;210;255mbold accent\x1b[0m plain\n\x1b[48;2;139;46;46mred back");
  // The second row shrinks from eight cells to three and a third row is added, so both are written
  // after a background that was left open.
  draw("\x1b[1;38;2;100;210;255mbold accent\x1b[0m plain\n\x1b[48;2;139;46;46mred\nnext");
  VTermScreenCell bold = emulator_.cell(0, 0);
  EXPECT_TRUE(bold.attrs.bold);
  ASSERT_TRUE(VTERM_COLOR_IS_RGB(&bold.fg));
  EXPECT_EQ(bold.fg.rgb.red, 100);
  EXPECT_EQ(bold.fg.rgb.green, 210);
  EXPECT_EQ(bold.fg.rgb.blue, 255);
  // The accent takes cells 0 to 10 and a blank takes 11, so 12 is the first letter of the plain
  // text.
  EXPECT_FALSE(emulator_.cell(12, 0).attrs.bold);
  const auto defaultBackground = [&](int x, int y) {
    const VTermScreenCell c = emulator_.cell(x, y);
    return VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
  };
  EXPECT_FALSE(defaultBackground(0, 1));
  EXPECT_TRUE(defaultBackground(10, 1));
  EXPECT_TRUE(defaultBackground(0, 2));
  EXPECT_TRUE(defaultBackground(0, 5));
}

TEST_F(RendererTest, ResizeRedrawsCleanly) {
  draw("a wide first frame with a long line here\nsecond\nthird");
  // Smaller, then larger, then the size the fixture began with. The emulator and the renderer are
  // resized together before each draw, and the frame fills every row of the new height.
  for (auto [width, height] : {std::pair{20, 5}, {60, 15}, {40, 10}}) {
    emulator_.resize(width, height);
    renderer_.resize(height);
    std::string frame;
    for (int row = 0; row < height; ++row) {
      if (row) frame += '\n';
      frame += std::to_string(width) + "x" + std::to_string(height) + " row " + std::to_string(row);
    }
    const std::string bytes = draw(frame);
    EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
  }
}

TEST_F(RendererTest, RowsPastTheScreenAreNotDrawn) {
  std::string frame;
  // Fifteen lines for ten rows. Terminals clamp a cursor move below the screen to the bottom row,
  // so an eleventh line would overwrite "row 9".
  for (int row = 0; row < kHeight + 5; ++row) frame += "row " + std::to_string(row) + "\n";
  draw(frame);
  EXPECT_EQ(emulator_.row(0), "row 0");
  EXPECT_EQ(emulator_.row(kHeight - 1), "row 9");
}

TEST_F(RendererTest, ALineTooWideIsClippedNotWrapped) {
  const std::string wide(kWidth + 15, 'w');
  // Fed directly, because draw() expects whole lines and knows nothing of clipping at the width.
  emulator_.feed(renderer_.render("first\n" + wide + "\nthird"));
  // The only change lies past the right edge, yet the row is erased and written again, since lines
  // are compared by their bytes.
  emulator_.feed(renderer_.render("first\n" + wide + "x\nthird"));
  EXPECT_EQ(emulator_.row(0), "first");
  // The last column is left out: with autowrap off, characters past the edge keep overwriting it.
  EXPECT_EQ(emulator_.row(1).substr(0, kWidth - 1), std::string(kWidth - 1, 'w'));
  EXPECT_EQ(emulator_.row(2), "third");
}

// Frames of random lines, most of them repeating from one frame to the next
// as on a real screen.
std::vector<std::string> randomFrames(int count, int width, int height) {
  const std::vector<std::string> pieces = {
      "plain", "日本", "＋", "é", " ", "\x1b[1mbold\x1b[0m", "\x1b[38;2;48;209;88mgreen\x1b[0m",
      "\x1b[48;2;44;44;46msel", "·", "─", "⠋", "x"};
  // A fixed seed gives the same frames on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::string> frames;
  for (int frame = 0; frame < count; ++frame) {
    std::string text;
    // From 0 to height + 2 lines: for a height of 10 that is 0 to 12, which covers empty frames
    // and frames too tall for the screen.
    const int lines = static_cast<int>(random() % (height + 3));
    for (int line = 0; line < lines; ++line) {
      if (line) text += '\n';
      // About two lines in three depend only on their row number, so they often match the frame
      // before and take the renderer's unchanged path.
      if (random() % 3 != 0) {
        text += "steady line " + std::to_string(line);
        continue;
      }
      int used = 0;
      while (true) {
        const std::string& piece = pieces[random() % pieces.size()];
        // Counting bytes keeps the line within the width without measuring it: "日本" counts as 6
        // though it fills 4 cells, so a line may end early but does not get clipped.
        const int cells = static_cast<int>(text::strip(piece).size());  // bytes >= cells
        if (used + cells > width) break;
        text += piece;
        used += cells;
      }
    }
    frames.push_back(std::move(text));
  }
  return frames;
}

TEST_F(RendererTest, RandomFrameSequencesMatchTheScreen) {
  for (const std::string& frame : randomFrames(300, kWidth, kHeight)) draw(frame);
}

// The ground a light terminal gets, as a program paints it.
const text::ScreenColors kPainted(text::ColorProfile::TrueColor,
                                  {.background = text::Color::hex("#000000"), .foreground = text::Color::hex("#F2F2F7")},
                                  text::Rgb{255, 255, 255});

TEST_F(RendererTest, APaintedGroundLeavesNoCellUnpainted) {
  renderer_.paint(kPainted.groundSgr());
  for (const std::string& frame : randomFrames(300, kWidth, kHeight)) {
    draw(kPainted.adapt(frame));
    // Stops at the first bad frame, as later ones build on the same screen.
    ASSERT_EQ(emulator_.unpainted(), std::vector<std::string>{}) << "frame:\n" << frame;
  }
  // The added rows and columns hold no text, so only the clear after the resize can paint them.
  emulator_.resize(kWidth + 10, kHeight + 4);
  renderer_.resize(kHeight + 4);
  draw(kPainted.adapt("after a resize"));
  EXPECT_EQ(emulator_.unpainted(), std::vector<std::string>{});
}

TEST_F(RendererTest, PaintingAGroundRedrawsTheWholeScreen) {
  draw("three short\nlines on a\nbig screen");
  // The ground reaches the erased cells through paint() and the text through adapt(), so both are
  // needed for a fully painted screen.
  renderer_.paint(kPainted.groundSgr());
  draw(kPainted.adapt("three short\nlines on a\nbig screen"));
  EXPECT_EQ(emulator_.unpainted(), std::vector<std::string>{});
  // Back to the terminal's own background, as on a dark answer.
  renderer_.paint("");
  draw("three short\nlines on a\nbig screen");
  // One entry for each of the 400 cells. The rows below the text are the same empty rows in both
  // frames, so they lose the ground only because the change of paint clears the screen.
  EXPECT_EQ(emulator_.unpainted().size(), static_cast<std::size_t>(kWidth * kHeight));
}

}  // namespace
}  // namespace ozmira::term
