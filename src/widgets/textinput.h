#pragma once

// A single-line text input: a prompt, the text (or a placeholder while it
// is empty), a blinking cursor, an optional character limit, a visible
// width the text scrolls in, and masked echo for secrets.
//
// Keys while focused (anything typed or pasted is inserted, line breaks
// and control characters dropped):
//   left ctrl+b / right ctrl+f            a character
//   alt+left ctrl+left alt+b / alt+right ctrl+right alt+f   a word
//   home ctrl+a / end ctrl+e              start / end
//   backspace ctrl+h / delete ctrl+d      delete a character
//   alt+backspace ctrl+w / alt+delete alt+d   delete a word
//   ctrl+u / ctrl+k                       delete to the start / to the end

#include <string>
#include <string_view>

#include "term/cmd.h"
#include "term/msg.h"
#include "text/style.h"
#include "widgets/cursor.h"
#include "widgets/editing.h"

namespace ozmira::widgets {

enum class EchoMode {
  Normal,
  Password,  // every character shown as echoCharacter
};

class TextInput {
 public:
  TextInput();

  std::string prompt = "> ";
  std::string placeholder;
  int charLimit = 0;  // characters; 0 for no limit
  int width = 0;      // cells for the text; 0 for as wide as it is
  EchoMode echoMode = EchoMode::Normal;
  std::string echoCharacter = "•";

  text::Style promptStyle;
  text::Style textStyle;
  text::Style placeholderStyle;
  text::Style cursorStyle;

  std::string value() const { return joinGlyphs(glyphs_); }
  // Replaces the text (cut to the limit); the cursor goes to its end.
  void setValue(std::string_view value);
  void reset() { setValue(""); }

  // Cursor position in characters.
  int position() const { return static_cast<int>(pos_); }
  void setCursor(int position);
  void cursorStart() { setCursor(0); }
  void cursorEnd() { setCursor(static_cast<int>(glyphs_.size())); }

  term::Cmd focus() { return cursor_.focus(); }
  void blur() { cursor_.blur(); }
  bool focused() const { return cursor_.focused(); }
  term::Cmd blink() { return cursor_.blink(); }

  // Keys and pastes while focused, and the cursor's blink messages.
  term::Cmd update(const term::Msg& msg);

  std::string view() const;

 private:
  bool applyKey(std::string_view name);
  void insert(std::string_view text);
  void erase(std::size_t from, std::size_t to);
  std::size_t firstShown(const GlyphLine& line) const;
  void scrollToCursor();
  GlyphLine shown() const;  // the glyphs as drawn (masked or not)

  GlyphLine glyphs_;
  std::size_t pos_ = 0;
  std::size_t offset_ = 0;  // first glyph in view when the text is wider than width
  Cursor cursor_;
};

}  // namespace ozmira::widgets
