/*
 * Drives a text input the way a program does: keys and pastes go in as messages through update,
 * and the outcome is read back as the value, the cursor position or the drawn view. The fixture
 * focuses the input first, because a blurred one ignores keys. Views are checked with their
 * escapes stripped where only the text and its width matter, or decoded into cells where colours
 * do; the cursor is recognised there by its background.
 */
#include "widgets/textinput.h"

#include <gtest/gtest.h>

#include "term/key.h"
#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/width.h"

namespace ozmira::widgets {
namespace {

using term::makeKey;
using term::makePaste;

class TextInputTest : public ::testing::Test {
 protected:
  // Colours are compared as exact hex values, so the profile is fixed to true colour. The prompt
  // is emptied so that column 0 of the view is the first character of the text.
  TextInputTest() {
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    input.prompt = "";
    (void)input.focus();
  }

  void type(std::string_view keys) {
    // Each byte becomes a key of its own, so this takes ASCII only; a character of several bytes,
    // such as "é", needs its own makeKey call.
    for (auto key : keys) (void)input.update(makeKey(std::string(1, key)));
  }
  void press(std::string_view name) { (void)input.update(makeKey(name)); }

  TextInput input;
};

TEST_F(TextInputTest, TypingAndPasting) {
  type("hello");
  (void)input.update(makePaste(" wide\r\nworld\t!"));
  // The line break goes, joining "wide" and "world", and the tab becomes four spaces: 5 + 5 + 5 +
  // 4 + 1 = 20 characters.
  EXPECT_EQ(input.value(), "hello wideworld    !");
  EXPECT_EQ(input.position(), 20);
  (void)input.update(makeKey("é"));
  EXPECT_EQ(input.value(), "hello wideworld    !é");
}

// A key that is bound to nothing must not end up in the text by its name or by its letter.
TEST_F(TextInputTest, AltAndControlKeysTypeNothing) {
  type("ab");
  press("alt+x");
  press("ctrl+x");
  press("f5");
  EXPECT_EQ(input.value(), "ab");
}

TEST_F(TextInputTest, EditingKeys) {
  struct Case {
    std::string key;
    std::string value;  // after the key, from "one two three" with the cursor after "two"
    int position;
  };
  // Going right, a word move first skips the blank: from 7 over " three" to 13. Deleting a word
  // backwards takes "two" but neither blank around it, hence the two spaces in "one  three".
  const std::vector<Case> cases = {
      {"left", "one two three", 6},           {"ctrl+b", "one two three", 6},
      {"right", "one two three", 8},          {"ctrl+f", "one two three", 8},
      {"alt+left", "one two three", 4},       {"ctrl+left", "one two three", 4},
      {"alt+b", "one two three", 4},          {"alt+right", "one two three", 13},
      {"ctrl+right", "one two three", 13},    {"alt+f", "one two three", 13},
      {"home", "one two three", 0},           {"ctrl+a", "one two three", 0},
      {"end", "one two three", 13},           {"ctrl+e", "one two three", 13},
      {"backspace", "one tw three", 6},       {"ctrl+h", "one tw three", 6},
      {"delete", "one twothree", 7},          {"ctrl+d", "one twothree", 7},
      {"alt+backspace", "one  three", 4},     {"ctrl+w", "one  three", 4},
      {"alt+delete", "one two", 7},           {"alt+d", "one two", 7},
      {"ctrl+u", " three", 0},                {"ctrl+k", "one two", 7},
  };
  for (const auto& c : cases) {
    input.setValue("one two three");
    // setValue leaves the cursor at 13, so it has to be placed after that call. Position 7 is the
    // gap between "two" (4 to 6) and the blank.
    input.setCursor(7);
    press(c.key);
    EXPECT_EQ(input.value(), c.value) << c.key;
    EXPECT_EQ(input.position(), c.position) << c.key;
  }
}

TEST_F(TextInputTest, CharacterLimit) {
  input.charLimit = 5;
  type("abcdefg");
  EXPECT_EQ(input.value(), "abcde");
  input.setCursor(2);
  (void)input.update(makePaste("XYZ"));
  // With the text full, a paste in the middle is dropped; it does not push out the characters
  // behind the cursor.
  EXPECT_EQ(input.value(), "abcde");
  input.setValue("日本語のテキスト");
  // The limit counts characters, not bytes or cells: five are kept, though they fill 15 bytes and
  // 10 cells.
  EXPECT_EQ(input.value(), "日本語のテ");
  press("backspace");
  (void)input.update(makePaste("XYZ"));
  // Four characters are left after the backspace, so the paste has room for its first one only.
  EXPECT_EQ(input.value(), "日本語のX");
}

TEST_F(TextInputTest, SetValueAndReset) {
  input.setValue("prefilled");
  EXPECT_EQ(input.position(), 9);  // the cursor at the end
  input.reset();
  EXPECT_EQ(input.value(), "");
  EXPECT_EQ(input.position(), 0);
}

TEST_F(TextInputTest, BlurredInputIgnoresKeys) {
  input.blur();
  type("abc");
  EXPECT_EQ(input.value(), "");
  EXPECT_FALSE(input.focused());
  // A key that was ignored gives back an empty command, which tests as false.
  EXPECT_FALSE(input.update(makeKey("a")));
}

TEST_F(TextInputTest, ViewShowsPromptTextAndCursor) {
  input.prompt = "Search  ";
  input.promptStyle = text::Style().foreground(text::Color::hex("#64D2FF"));
  type("abc");
  input.setCursor(1);
  const text::CellGrid cells = text::decodeCells(input.view());
  EXPECT_EQ(cells.text(0), "Search  abc");
  EXPECT_EQ(cells.at(0, 0).foreground, text::SgrColor::hex("#64D2FF"));
  // The prompt fills columns 0 to 7, so "a" is at 8 and "b", character 1, at 9.
  EXPECT_EQ(cells.at(0, 9).background, text::SgrColor::hex("#D0D0D0"));  // the cursor on "b"
  // A default colour means no background was set: the cursor colours its own cell and not its
  // neighbour.
  EXPECT_EQ(cells.at(0, 8).background, text::SgrColor());
}

TEST_F(TextInputTest, PlaceholderWhileEmpty) {
  input.placeholder = "model name or ID";
  input.placeholderStyle = text::Style().foreground(text::Color::hex("#636366"));
  const text::CellGrid cells = text::decodeCells(input.view());
  EXPECT_EQ(cells.text(0), "model name or ID");
  EXPECT_EQ(cells.at(0, 0).background, text::SgrColor::hex("#D0D0D0"));  // cursor on its first letter
  EXPECT_EQ(cells.at(0, 1).foreground, text::SgrColor::hex("#636366"));
  type("x");
  // The text replaces the whole placeholder. The blank after it is the cursor's cell, needed once
  // the cursor stands behind the last character.
  EXPECT_EQ(text::strip(input.view()), "x ");
}

TEST_F(TextInputTest, MaskedEcho) {
  input.echoMode = EchoMode::Password;
  type("secret");
  const std::string view = text::strip(input.view());
  // Six masks and the cursor's cell; only the drawing is masked, as the value below shows.
  EXPECT_EQ(view, "•••••• ");
  EXPECT_EQ(input.value(), "secret");
  // A secret is one word.
  input.setCursor(3);
  press("alt+b");
  EXPECT_EQ(input.position(), 0);
}

TEST_F(TextInputTest, WidthScrollsToTheCursor) {
  input.width = 5;
  type("abcdefgh");
  // Four characters and the cursor's cell.
  EXPECT_EQ(text::strip(input.view()), "efgh ");
  press("home");
  // The cursor now sits on "a", so it needs no cell of its own and all five show text.
  EXPECT_EQ(text::strip(input.view()), "abcde");
  press("end");
  press("backspace");
  press("backspace");
  press("backspace");
  // The text is "abcde" again. The view has to slide back to stay full; starting at "e" as before
  // would leave one letter and blanks.
  EXPECT_EQ(text::strip(input.view()), "bcde ");
  EXPECT_EQ(text::stringWidth(input.view()), 5);
}

TEST_F(TextInputTest, WidthPadsShortText) {
  input.width = 8;
  input.prompt = "> ";
  type("ab");
  // The width covers the text alone: 2 cells of prompt, then 8 made of "ab" and six blanks.
  EXPECT_EQ(text::strip(input.view()), "> ab      ");
}

TEST_F(TextInputTest, CursorBlinks) {
  type("a");
  term::Cmd timer = input.blink();
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer.label(), "cursorBlink");
  // The timer is run by hand and its message kept, so that the same blink can be delivered twice
  // below.
  const term::Msg blink = timer.run();
  const auto cursorShown = [&] {
    // Column 1 is the cell just behind "a", where the cursor stands.
    return text::decodeCells(input.view()).at(0, 1).background == text::SgrColor::hex("#D0D0D0");
  };
  EXPECT_TRUE(cursorShown());
  term::Cmd next = input.update(blink);
  // A blink that was accepted returns the timer for the next one, which keeps the blinking going.
  EXPECT_TRUE(next);
  EXPECT_FALSE(cursorShown());
  // The same blink again, or one from an older timer, changes nothing.
  EXPECT_FALSE(input.update(blink));
  EXPECT_FALSE(cursorShown());
  // Typing shows the cursor again.
  type("b");
  // The second letter moved the cursor on, so it is looked for in column 2.
  EXPECT_TRUE(text::decodeCells(input.view()).at(0, 2).background == text::SgrColor::hex("#D0D0D0"));
}

}  // namespace
}  // namespace ozmira::widgets
