/*
 * Drives a TextArea through key and paste messages and direct calls, then checks both its state
 * and what it draws. Each test starts from the fixture's small focused area and changes the size,
 * prompt or styles where it needs to. The drawn view is read back in two ways: rows() compares
 * plain text, while cursorCell() and the style tests decode the escapes into cells with colors.
 * Wrapping, scrolling and cursor placement are thus tested through view(), without reaching into
 * private members.
 */
#include "widgets/textarea.h"

#include <gtest/gtest.h>

#include "term/key.h"
#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/lines.h"
#include "text/width.h"

namespace ozmira::widgets {
namespace {

using term::makeKey;
using term::makePaste;

// cursorCell() finds the cursor by this background alone, so it has to equal the one TextArea
// draws its cursor with, and no other style set in these tests may use it.
const text::SgrColor kCursorBackground = text::SgrColor::hex("#D0D0D0");

class TextAreaTest : public ::testing::Test {
 protected:
  // True color keeps the hex colors exact, so decoded cells can be compared for equality. The area
  // has to be focused, as keys are ignored while it is blurred; the command focus() returns is
  // dropped, so blinking goes on only where a test feeds in the message itself.
  TextAreaTest() {
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    area.setWidth(20);
    area.setHeight(3);
    (void)area.focus();
  }

  // Sends one key per byte, so it suits ASCII only. Tests with longer characters hand the whole
  // character to makeKey() themselves.
  void type(std::string_view keys) {
    for (auto key : keys) (void)area.update(makeKey(std::string(1, key)));
  }
  void press(std::string_view name) { (void)area.update(makeKey(name)); }

  // The rows of the view without escapes, trailing blanks dropped.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    const std::string view = area.view();
    for (auto line : text::splitLines(view)) {
      // Dropping the padding lets a test write "hello" for a row of 20 cells. Blanks belonging to
      // the text, or a cursor drawn as a blank after it, are lost as well, so cursor checks go
      // through cursorCell().
      std::string row = text::strip(line);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      out.push_back(row);
    }
    return out;
  }

  // Where the cursor is drawn: (row, column) of the cell in the cursor style.
  std::pair<int, int> cursorCell() const {
    // Scans from the top left and returns the first match, which for a cursor on a wide character
    // is its left cell. The result {-1, -1} means no cursor is drawn, as in the hidden half of a
    // blink.
    const text::CellGrid cells = text::decodeCells(area.view());
    for (int r = 0; r < cells.height(); ++r) {
      for (int c = 0; c < cells.width(r); ++c) {
        if (cells.at(r, c).background == kCursorBackground) return {r, c};
      }
    }
    return {-1, -1};
  }

  TextArea area;
};

TEST_F(TextAreaTest, TypingEnterAndValue) {
  type("hello");
  press("enter");
  type("world");
  EXPECT_EQ(area.value(), "hello\nworld");
  EXPECT_EQ(area.lineCount(), 2);
  EXPECT_EQ(area.line(), 1);
  EXPECT_EQ(area.column(), 5);
  // Five letters, one line break and five letters make 11.
  EXPECT_EQ(area.length(), 11);
  EXPECT_EQ(rows(), (std::vector<std::string>{"hello", "world", ""}));
}

TEST_F(TextAreaTest, InsertStringAsIfTyped) {
  type("ab");
  press("left");
  area.insertString("\n");
  EXPECT_EQ(area.value(), "a\nb");
  EXPECT_EQ(area.line(), 1);
  EXPECT_EQ(area.column(), 0);
  // The text goes in before the "b". Both "\r\n" and a lone "\r" become one line break, the tab
  // becomes four blanks, and the color sequence disappears as a whole, leaving no "[31m" behind.
  area.insertString("x\r\ny\rz\tw\x1b[31m!\x07");
  EXPECT_EQ(area.value(), "a\nx\ny\nz    w!b");
}

TEST_F(TextAreaTest, PasteInsertsItsText) {
  type("[]");
  press("left");
  (void)area.update(makePaste("one\ntwo"));
  EXPECT_EQ(area.value(), "[one\ntwo]");
}

TEST_F(TextAreaTest, CharacterLimitCountsLineBreaks) {
  area.charLimit = 6;
  type("abc");
  press("enter");
  // "abc" and the break use four of the six characters, so "d" and "e" still fit and the other
  // three keys change nothing.
  type("defgh");
  EXPECT_EQ(area.value(), "abc\nde");
  EXPECT_EQ(area.length(), 6);
  area.setValue("123456789");
  EXPECT_EQ(area.value(), "123456");
  area.reset();
  // Two letters and three breaks make five, which leaves room for "c" alone. Empty lines therefore
  // count through their breaks.
  area.insertString("ab\n\n\ncdef");
  EXPECT_EQ(area.value(), "ab\n\n\nc");
}

TEST_F(TextAreaTest, SetValueAndReset) {
  area.setValue("first\nsecond");
  EXPECT_EQ(area.line(), 1);
  EXPECT_EQ(area.column(), 6);  // the cursor at the end
  area.reset();
  EXPECT_EQ(area.value(), "");
  // An empty area still holds one empty line, so the cursor has a line to be on.
  EXPECT_EQ(area.lineCount(), 1);
}

struct KeyCase {
  std::string key;
  std::string value;  // after the key
  int line, column;
};

// From "one two\nthree four" with the cursor after "thr" (line 1, column 3).
TEST_F(TextAreaTest, CursorAndEditingKeys) {
  // Keys bound to the same action appear as neighbors with equal results. Word keys work from the
  // middle of "three": back goes to column 0, forward to column 5, and deleting forward takes "ee"
  // but leaves the blank. "down" is pressed on the last row and must leave the cursor in place.
  const std::vector<KeyCase> cases = {
      {"left", "one two\nthree four", 1, 2},
      {"ctrl+b", "one two\nthree four", 1, 2},
      {"right", "one two\nthree four", 1, 4},
      {"ctrl+f", "one two\nthree four", 1, 4},
      {"alt+left", "one two\nthree four", 1, 0},
      {"ctrl+left", "one two\nthree four", 1, 0},
      {"alt+b", "one two\nthree four", 1, 0},
      {"alt+right", "one two\nthree four", 1, 5},
      {"ctrl+right", "one two\nthree four", 1, 5},
      {"alt+f", "one two\nthree four", 1, 5},
      {"up", "one two\nthree four", 0, 3},
      {"ctrl+p", "one two\nthree four", 0, 3},
      {"down", "one two\nthree four", 1, 3},
      {"home", "one two\nthree four", 1, 0},
      {"ctrl+a", "one two\nthree four", 1, 0},
      {"end", "one two\nthree four", 1, 10},
      {"ctrl+e", "one two\nthree four", 1, 10},
      {"ctrl+home", "one two\nthree four", 0, 0},
      {"alt+<", "one two\nthree four", 0, 0},
      {"ctrl+end", "one two\nthree four", 1, 10},
      {"alt+>", "one two\nthree four", 1, 10},
      {"enter", "one two\nthr\nee four", 2, 0},
      {"backspace", "one two\nthee four", 1, 2},
      {"ctrl+h", "one two\nthee four", 1, 2},
      {"delete", "one two\nthre four", 1, 3},
      {"ctrl+d", "one two\nthre four", 1, 3},
      {"alt+backspace", "one two\nee four", 1, 0},
      {"ctrl+w", "one two\nee four", 1, 0},
      {"alt+delete", "one two\nthr four", 1, 3},
      {"alt+d", "one two\nthr four", 1, 3},
      {"ctrl+u", "one two\nee four", 1, 0},
      {"ctrl+k", "one two\nthr", 1, 3},
  };
  for (const auto& c : cases) {
    area.setValue("one two\nthree four");
    press("ctrl+home");
    press("down");
    for (int i = 0; i < 3; ++i) press("right");
    ASSERT_EQ(area.column(), 3);
    press(c.key);
    EXPECT_EQ(area.value(), c.value) << c.key;
    EXPECT_EQ(area.line(), c.line) << c.key;
    EXPECT_EQ(area.column(), c.column) << c.key;
  }
}

TEST_F(TextAreaTest, KeysAtLineEdgesCrossLines) {
  const std::vector<std::pair<KeyCase, bool>> cases = {
      // key at the start of line 1 (true) or at the end of line 0 (false)
      {{"left", "ab\ncd", 0, 2}, true},
      {{"backspace", "abcd", 0, 2}, true},
      {{"ctrl+w", "abcd", 0, 2}, true},
      {{"alt+b", "ab\ncd", 0, 2}, true},
      {{"right", "ab\ncd", 1, 0}, false},
      {{"delete", "abcd", 0, 2}, false},
      {{"ctrl+k", "abcd", 0, 2}, false},
      {{"alt+f", "ab\ncd", 1, 0}, false},
  };
  // A line break acts as one character here: moving over it changes the line, and deleting it
  // joins "ab" and "cd" with the cursor between them at column 2. The word keys and ctrl+k also
  // stop after the break and don't reach into the neighboring line.
  for (const auto& [c, atStartOfSecond] : cases) {
    area.setValue("ab\ncd");
    press("ctrl+home");
    if (atStartOfSecond) {
      press("down");
      press("home");
    } else {
      press("end");
    }
    press(c.key);
    EXPECT_EQ(area.value(), c.value) << c.key;
    EXPECT_EQ(area.line(), c.line) << c.key;
    EXPECT_EQ(area.column(), c.column) << c.key;
  }
}

TEST_F(TextAreaTest, UpAndDownKeepTheColumn) {
  area.setValue("a long first line\nab\nanother long line");
  press("ctrl+home");
  press("end");  // column 17
  // The short line can hold the cursor at column 2 at most, but the wanted column 17 is
  // remembered. The next move down therefore lands on 17 again, and so does the way back up.
  press("down");
  EXPECT_EQ(area.line(), 1);
  EXPECT_EQ(area.column(), 2);
  press("down");
  EXPECT_EQ(area.line(), 2);
  EXPECT_EQ(area.column(), 17);
  press("up");
  press("up");
  EXPECT_EQ(area.column(), 17);
  press("up");  // already on the first row
  EXPECT_EQ(area.line(), 0);
}

TEST_F(TextAreaTest, LongLinesWrapAtWords) {
  area.setWidth(12);
  area.setHeight(4);
  area.setValue("the quick brown fox jumps");
  EXPECT_EQ(rows(), (std::vector<std::string>{"the quick", "brown fox", "jumps", ""}));
  // Up moves by rows of the wrapped line.
  press("up");
  EXPECT_EQ(area.line(), 0);
  // The rows start at characters 0, 10 and 20. The cursor is at 25, five cells into "jumps", and
  // going up keeps those five cells: 10 + 5 = 15, the blank after "brown".
  EXPECT_EQ(area.column(), 15);
  EXPECT_EQ(cursorCell(), (std::pair{1, 5}));
}

TEST_F(TextAreaTest, AWordLongerThanTheRowIsSplit) {
  area.setWidth(6);
  area.setHeight(3);
  area.setValue("abcdefghijkl");
  // One of the six columns is kept for the cursor, so twelve letters split into 5, 5 and 2.
  EXPECT_EQ(rows(), (std::vector<std::string>{"abcde", "fghij", "kl"}));
}

TEST_F(TextAreaTest, ScrollsToKeepTheCursorInView) {
  area.setValue("1\n2\n3\n4\n5");
  EXPECT_EQ(rows(), (std::vector<std::string>{"3", "4", "5"}));
  press("ctrl+home");
  EXPECT_EQ(rows(), (std::vector<std::string>{"1", "2", "3"}));
  press("down");
  press("down");
  press("down");
  // The view moves no further than needed: the cursor on the fourth line pushes the first row out
  // and sits on the bottom row of the three.
  EXPECT_EQ(rows(), (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_EQ(cursorCell(), (std::pair{2, 0}));
}

TEST_F(TextAreaTest, EveryRowHasTheWidth) {
  area.prompt = "> ";
  // Characters two cells wide can leave a single cell over at the end of a row, which has to be
  // filled for the width to hold.
  area.setValue("日本語のテキストがここにあります and more words");
  const std::string view = area.view();
  for (auto line : text::splitLines(view)) EXPECT_EQ(text::stringWidth(line), 20);
}

TEST_F(TextAreaTest, CursorAfterAFullRowMovesToTheNextRow) {
  area.setWidth(6);
  type("abcde");  // five cells fill the row but for the cursor's column
  EXPECT_EQ(cursorCell(), (std::pair{0, 5}));
  type("f");
  EXPECT_EQ(rows(), (std::vector<std::string>{"abcde", "f", ""}));
  EXPECT_EQ(cursorCell(), (std::pair{1, 1}));
}

TEST_F(TextAreaTest, PlaceholderWhileEmpty) {
  area.placeholder = "Ask something...";
  area.focusedStyle.placeholder = text::Style().foreground(text::Color::hex("#636366"));
  const text::CellGrid cells = text::decodeCells(area.view());
  EXPECT_EQ(cells.text(0).substr(0, 16), "Ask something...");
  // The cursor covers the "A", so the placeholder's own color is checked from the second cell on.
  EXPECT_EQ(cells.at(0, 0).background, kCursorBackground);
  EXPECT_EQ(cells.at(0, 1).foreground, text::SgrColor::hex("#636366"));
  EXPECT_EQ(cells.height(), 3);
  type("x");
  EXPECT_EQ(rows(), (std::vector<std::string>{"x", "", ""}));
}

TEST_F(TextAreaTest, FocusedAndBlurredStyles) {
  area.prompt = "┃ ";
  area.focusedStyle.text = text::Style().foreground(text::Color::hex("#F2F2F7"));
  // The cursor is on the only line, so its text takes the cursorLine style; text is set to the
  // same color.
  area.focusedStyle.cursorLine = text::Style().foreground(text::Color::hex("#F2F2F7"));
  area.focusedStyle.prompt = text::Style().foreground(text::Color::hex("#64D2FF"));
  area.blurredStyle.text = text::Style().foreground(text::Color::hex("#636366"));
  area.blurredStyle.cursorLine = text::Style().foreground(text::Color::hex("#636366"));
  area.setValue("text");
  text::CellGrid focused = text::decodeCells(area.view());
  EXPECT_EQ(focused.at(0, 0).foreground, text::SgrColor::hex("#64D2FF"));
  EXPECT_EQ(focused.at(0, 2).foreground, text::SgrColor::hex("#F2F2F7"));
  // The prompt takes cells 0 and 1 and "text" cells 2 to 5, which puts the cursor at 6.
  EXPECT_EQ(focused.at(0, 6).background, kCursorBackground);

  area.blur();
  text::CellGrid blurred = text::decodeCells(area.view());
  EXPECT_EQ(blurred.at(0, 2).foreground, text::SgrColor::hex("#636366"));
  // No blurred prompt style is set, so the focused prompt color must not carry over.
  EXPECT_EQ(blurred.at(0, 0).foreground, text::SgrColor());
  EXPECT_NE(blurred.at(0, 6).background, kCursorBackground);  // no cursor while blurred
  type("ignored");
  EXPECT_EQ(area.value(), "text");
}

TEST_F(TextAreaTest, CursorBlinksAndTypingShowsItAgain) {
  type("a");
  term::Cmd timer = area.blink();
  ASSERT_TRUE(timer);
  const term::Msg blink = timer.run();
  EXPECT_EQ(cursorCell(), (std::pair{0, 1}));
  // The first blink hides the cursor and returns a command for the next one. The same message sent
  // again is out of date and returns an empty command.
  EXPECT_TRUE(area.update(blink));
  EXPECT_EQ(cursorCell(), (std::pair{-1, -1}));
  EXPECT_FALSE(area.update(blink));  // an old timer's blink
  type("b");
  EXPECT_EQ(cursorCell(), (std::pair{0, 2}));
}

TEST_F(TextAreaTest, CombiningMarksJoinTheirLetter) {
  type("e");
  (void)area.update(makeKey("\u0301"));
  EXPECT_EQ(area.value(), "e\u0301");
  // The mark arrives as a key of its own but joins the "e" in one glyph, so the pair counts as one
  // character and a single delete removes both.
  EXPECT_EQ(area.length(), 1);
  press("left");
  EXPECT_EQ(area.column(), 0);
  press("delete");
  EXPECT_EQ(area.value(), "");
}

TEST_F(TextAreaTest, WideCharactersMoveByCluster) {
  type("a");
  (void)area.update(makeKey("日"));
  (void)area.update(makeKey("本"));
  // "a" takes cell 0 and the two wide characters cells 1 to 4, so the cursor is at 5; one step
  // left moves it two cells, to 3.
  EXPECT_EQ(cursorCell(), (std::pair{0, 5}));
  press("left");
  EXPECT_EQ(cursorCell(), (std::pair{0, 3}));
  press("backspace");
  EXPECT_EQ(area.value(), "a本");
}

}  // namespace
}  // namespace ozmira::widgets
