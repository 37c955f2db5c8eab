/*
 * Edits a single line held as glyphs and draws the stretch of it around the cursor. update() turns
 * a key or paste into an insertion or a named action, then scrolls and restarts the blink. The
 * text, the cursor index pos_ and the scroll offset offset_ are shared by all of this, with pos_
 * kept between 0 and the number of glyphs. Masking happens when drawing and measuring, so the
 * stored text stays as typed.
 */
#include "widgets/textinput.h"

#include <algorithm>

#include "term/key.h"
#include "text/truncate.h"
#include "text/width.h"

namespace ozmira::widgets {

TextInput::TextInput() {
  placeholderStyle = text::Style().foreground(text::Color::hex("#808080"));
  cursorStyle = text::Style().foreground(text::Color::hex("#000000")).background(text::Color::hex("#D0D0D0"));
}

void TextInput::setValue(std::string_view value) {
  glyphs_ = toGlyphs(cleanInput(value, false));
  if (charLimit > 0 && glyphs_.size() > static_cast<std::size_t>(charLimit)) glyphs_.resize(charLimit);
  pos_ = glyphs_.size();
  scrollToCursor();
}

// Out of range positions are clamped: with five glyphs, -3 gives 0 and 99 gives 5.
void TextInput::setCursor(int position) {
  pos_ = static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(glyphs_.size())));
  scrollToCursor();
}

void TextInput::insert(std::string_view typed) {
  const std::string clean = cleanInput(typed, false);
  if (clean.empty()) return;
  pos_ = insertText(glyphs_, pos_, clean);
  // Over the limit: what was just inserted, before the cursor, is cut back.
  if (charLimit > 0 && glyphs_.size() > static_cast<std::size_t>(charLimit)) {
    // With a limit of 5, "abcd" and the cursor at 2, inserting "XYZ" gives "abXYZcd" and the
    // cursor at 5; the excess of 2 is cut before it, leaving "abXcd". Text after the cursor is
    // kept. The minimum stops pos_ - excess from wrapping below zero when the text was already
    // over the limit.
    const std::size_t excess = std::min(glyphs_.size() - static_cast<std::size_t>(charLimit), pos_);
    erase(pos_ - excess, pos_);
  }
}

// Removes glyphs [from, to), with both ends clamped, so callers may pass pos_ + 1 at the end of
// the text. Setting the cursor to from suits both directions: it moves back over text deleted
// before it and stays put for text deleted after it.
void TextInput::erase(std::size_t from, std::size_t to) {
  from = std::min(from, glyphs_.size());
  to = std::min(to, glyphs_.size());
  if (from >= to) return;
  glyphs_.erase(glyphs_.begin() + static_cast<std::ptrdiff_t>(from), glyphs_.begin() + static_cast<std::ptrdiff_t>(to));
  pos_ = from;
}

// Returns true for a known key even when nothing changes, such as left at position 0, so that the
// cursor's blink still restarts. False means the key isn't handled here.
bool TextInput::applyKey(std::string_view name) {
  const bool masked = echoMode == EchoMode::Password;  // a secret is one word
  const std::size_t end = glyphs_.size();
  const auto wordBack = [&] { return masked ? 0 : wordStartBefore(glyphs_, pos_); };
  const auto wordForward = [&] { return masked ? end : wordEndAfter(glyphs_, pos_); };
  if (name == "left" || name == "ctrl+b") {
    if (pos_ > 0) --pos_;
  } else if (name == "right" || name == "ctrl+f") {
    if (pos_ < end) ++pos_;
  } else if (name == "alt+left" || name == "ctrl+left" || name == "alt+b") {
    pos_ = wordBack();
  } else if (name == "alt+right" || name == "ctrl+right" || name == "alt+f") {
    pos_ = wordForward();
  } else if (name == "home" || name == "ctrl+a") {
    pos_ = 0;
  } else if (name == "end" || name == "ctrl+e") {
    pos_ = end;
  } else if (name == "backspace" || name == "ctrl+h") {
    if (pos_ > 0) erase(pos_ - 1, pos_);
  } else if (name == "delete" || name == "ctrl+d") {
    erase(pos_, pos_ + 1);
  } else if (name == "alt+backspace" || name == "ctrl+w") {
    erase(wordBack(), pos_);
  } else if (name == "alt+delete" || name == "alt+d") {
    erase(pos_, wordForward());
  } else if (name == "ctrl+u") {
    erase(0, pos_);
  } else if (name == "ctrl+k") {
    erase(pos_, end);
  } else {
    return false;
  }
  return true;
}

term::Cmd TextInput::update(const term::Msg& msg) {
  // Blink messages are passed on before the focus check, which leaves it to the cursor to decide
  // what to do with them.
  if (std::any_cast<BlinkMsg>(&msg)) return cursor_.update(msg);
  const auto* key = std::any_cast<term::KeyMsg>(&msg);
  if (!key || !focused()) return term::Cmd();
  // A key held with alt may carry text too, so it goes to applyKey() by name instead of being
  // typed. A paste is inserted whatever its modifiers.
  if (key->paste || (!key->alt && !key->text.empty())) {
    insert(key->text);
  } else if (!applyKey(key->name)) {
    return term::Cmd();
  }
  scrollToCursor();
  return cursor_.reset();
}

// Gives one mask per glyph, so pos_ and offset_ are valid indexes into the result as well.
GlyphLine TextInput::shown() const {
  if (echoMode == EchoMode::Normal) return glyphs_;
  const Glyph mask{echoCharacter, text::stringWidth(echoCharacter)};
  return GlyphLine(glyphs_.size(), mask);
}

// Finds the first glyph to draw. With width 10, twelve narrow glyphs and the cursor at the end,
// the start moves from 0 to 3: nine glyphs and the cursor's cell fit. If two glyphs are then
// deleted, it moves back to 1, where nine glyphs and the cursor fit again.
std::size_t TextInput::firstShown(const GlyphLine& line) const {
  if (width <= 0) return 0;
  // A cursor left of the old window pulls the start back to itself.
  std::size_t start = std::min(offset_, pos_);
  // The cursor takes a cell of its own at the end of the text.
  const int cursorCell = pos_ < line.size() ? line[pos_].width : 1;
  int before = widthOf(line, start, pos_);
  while (start < pos_ && before + cursorCell > width) before -= line[start++].width;
  // After text was removed, as much as fits is shown before the cursor.
  int tail = widthOf(line, start, line.size());
  while (start > 0 && tail + line[start - 1].width + 1 <= width) tail += line[--start].width;
  return start;
}

void TextInput::scrollToCursor() { offset_ = firstShown(shown()); }

std::string TextInput::view() const {
  const std::string promptText = promptStyle.render(prompt);
  if (glyphs_.empty() && !placeholder.empty()) {
    GlyphLine holder = toGlyphs(placeholder);
    std::string shownText;
    std::size_t first = 0;
    if (cursor_.visible() && !holder.empty()) {
      shownText += cursorStyle.render(holder[0].bytes);
      first = 1;
    }
    std::string rest = joinGlyphs(holder, first);
    // The width covers the placeholder but not the prompt; what the glyph under the cursor takes
    // is subtracted first.
    if (width > 0) rest = text::truncate(rest, std::max(width - widthOf(holder, 0, first), 0));
    shownText += placeholderStyle.render(rest);
    const int used = widthOf(holder, 0, first) + text::stringWidth(rest);
    if (width > used) shownText += textStyle.render(std::string(static_cast<std::size_t>(width - used), ' '));
    return promptText + shownText;
  }

  const GlyphLine line = shown();
  // Worked out again for the current width, as view() is const and leaves offset_ alone.
  const std::size_t start = firstShown(line);
  std::size_t stop = line.size();
  if (width > 0) {
    int cells = 0;
    for (stop = start; stop < line.size() && cells + line[stop].width <= width; ++stop) cells += line[stop].width;
  }
  std::string out = promptText;
  int used = 0;
  if (pos_ > start) out += textStyle.render(joinGlyphs(line, start, pos_));
  used += widthOf(line, start, pos_);
  if (pos_ < stop) {
    const std::string& under = line[pos_].bytes;
    out += cursor_.visible() ? cursorStyle.render(under) : textStyle.render(under);
    used += line[pos_].width;
    out += textStyle.render(joinGlyphs(line, pos_ + 1, stop));
    used += widthOf(line, pos_ + 1, stop);
  } else if (cursor_.visible() && (width <= 0 || used < width)) {
    out += cursorStyle.render(" ");
    used += 1;
  }
  // Fills up to the width, including the odd cell left where a wide glyph didn't fit.
  if (width > used) out += textStyle.render(std::string(static_cast<std::size_t>(width - used), ' '));
  return out;
}

}  // namespace ozmira::widgets
