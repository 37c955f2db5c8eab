#pragma once

// A multi-line text area: a prompt before every row, the text soft-wrapped
// at words to the width and scrolled to keep the cursor in view, a
// placeholder while it is empty, a blinking cursor, a character limit, and
// style sets for the focused and the blurred state.
//
// Keys while focused (anything typed or pasted is inserted at the cursor,
// control characters dropped, tabs made four blanks):
//   left ctrl+b / right ctrl+f            a character (across line ends)
//   alt+left ctrl+left alt+b / alt+right ctrl+right alt+f   a word
//   up ctrl+p / down ctrl+n               a row, keeping the column
//   home ctrl+a / end ctrl+e              start / end of the line
//   ctrl+home alt+< / ctrl+end alt+>      start / end of the text
//   enter                                 a line break
//   backspace ctrl+h / delete ctrl+d      delete a character (joining lines)
//   alt+backspace ctrl+w / alt+delete alt+d   delete a word
//   ctrl+u / ctrl+k                       delete to the start / end of the line

#include <string>
#include <string_view>
#include <vector>

#include "term/cmd.h"
#include "term/msg.h"
#include "text/style.h"
#include "widgets/cursor.h"
#include "widgets/editing.h"

namespace ozmira::widgets {

struct TextAreaStyles {
  text::Style base;         // around the whole block
  text::Style text;         // the text
  text::Style cursorLine;   // the text of the line the cursor is on
  text::Style placeholder;
  text::Style prompt;
};

class TextArea {
 public:
  TextArea();

  std::string placeholder;
  std::string prompt;
  int charLimit = 0;  // characters, line breaks included; 0 for no limit

  TextAreaStyles focusedStyle;
  TextAreaStyles blurredStyle;
  text::Style cursorStyle;

  // Width of every row, prompt included; height in rows.
  void setWidth(int width);
  void setHeight(int height);
  int width() const { return width_; }
  int height() const { return height_; }

  std::string value() const;
  // Replaces the text (cut to the limit); the cursor goes to its end.
  void setValue(std::string_view value);
  void reset() { setValue(""); }
  // Inserts text at the cursor as if typed.
  void insertString(std::string_view text);

  // Characters held, line breaks included.
  int length() const;
  int lineCount() const { return static_cast<int>(lines_.size()); }
  // The cursor's line and its position in it, in characters.
  int line() const { return static_cast<int>(row_); }
  int column() const { return static_cast<int>(col_); }

  term::Cmd focus() { return cursor_.focus(); }
  void blur() { cursor_.blur(); }
  bool focused() const { return cursor_.focused(); }
  term::Cmd blink() { return cursor_.blink(); }

  // Keys and pastes while focused, and the cursor's blink messages.
  term::Cmd update(const term::Msg& msg);

  // height rows, each exactly width cells.
  std::string view() const;

 private:
  // One row on screen: glyphs [begin, end) of a line.
  struct Row {
    std::size_t line = 0, begin = 0, end = 0;
  };

  int textWidth() const;
  std::vector<std::size_t> rowStarts(const GlyphLine& line) const;
  std::vector<Row> rows() const;
  std::size_t cursorRow(const std::vector<Row>& rows) const;
  bool applyKey(std::string_view name);
  void insert(std::string_view text);
  void moveVertically(int direction);
  void eraseBackward(std::size_t count);
  void eraseForward(std::size_t count);
  void scrollToCursor();
  std::string renderRow(const Row& row, const TextAreaStyles& styles, bool cursorHere) const;

  std::vector<GlyphLine> lines_;
  std::size_t row_ = 0;  // cursor line
  std::size_t col_ = 0;  // cursor glyph in that line
  int goalColumn_ = -1;  // cell column kept across up and down; -1 when unset
  int width_ = 40;
  int height_ = 6;
  std::size_t top_ = 0;  // first row in view
  Cursor cursor_;
};

}  // namespace ozmira::widgets
