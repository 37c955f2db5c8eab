/*
 * Edits a text held as lines of glyphs and draws a window of it, wrapped to the width. Keys and
 * pastes come in through update, change lines_ and the cursor (row_ is a line, col_ a glyph index
 * in it), and then scrollToCursor adjusts top_, which counts wrapped rows instead of lines.
 * Wrapped rows are not stored: rows works them out afresh for scrolling, vertical motion and
 * drawing, so the three agree. Code that changes the text or the size must scroll afterwards,
 * since view draws from top_ as it finds it.
 */
#include "widgets/textarea.h"

#include <algorithm>

#include "term/key.h"
#include "text/lines.h"
#include "text/repeat.h"
#include "text/truncate.h"
#include "text/width.h"

namespace ozmira::widgets {
namespace {

// text cut to `limit` characters, a line break counting as one.
std::string cutToCharacters(std::string_view text, std::size_t limit) {
  // Characters are clusters here. With limit 3, "a\nbc" gives "a\nb" and "ab\ncd" gives "ab\n".
  std::string out;
  std::size_t used = 0;
  bool first = true;
  for (std::string_view piece : text::splitLines(text)) {
    if (!first) {
      // Without this stop the break would take used past the limit, and the unsigned limit - used
      // below would wrap round to a huge number.
      if (used == limit) break;
      out += '\n';
      ++used;
    }
    first = false;
    const GlyphLine glyphs = toGlyphs(piece);
    const std::size_t take = std::min(glyphs.size(), limit - used);
    out += joinGlyphs(glyphs, 0, take);
    used += take;
    if (take < glyphs.size()) break;
  }
  return out;
}

}  // namespace

// One empty line, never none: length subtracts 1 from the line count, and the editing code reads
// lines_[row_] without a check.
TextArea::TextArea() : lines_(1) {
  const text::Style grey = text::Style().foreground(text::Color::hex("#808080"));
  focusedStyle.placeholder = grey;
  blurredStyle.placeholder = grey;
  cursorStyle = text::Style().foreground(text::Color::hex("#000000")).background(text::Color::hex("#D0D0D0"));
}

void TextArea::setWidth(int width) {
  width_ = std::max(width, 1);
  scrollToCursor();
}

void TextArea::setHeight(int height) {
  height_ = std::max(height, 1);
  scrollToCursor();
}

// The prompt is drawn before the text of a row, so its cells come off the width. A prompt wider
// than the widget still leaves one cell.
int TextArea::textWidth() const { return std::max(width_ - text::stringWidth(prompt), 1); }

std::string TextArea::value() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) out += '\n';
    out += joinGlyphs(lines_[i]);
  }
  return out;
}

int TextArea::length() const {
  // The breaks between lines count as characters, as they do in cutToCharacters: three lines of 2
  // glyphs make 2 + 6 = 8.
  std::size_t count = lines_.size() - 1;
  for (const auto& line : lines_) count += line.size();
  return static_cast<int>(count);
}

// The value takes the same way in as typed text, so it is cleaned and cut to charLimit, and the
// cursor ends up after it.
void TextArea::setValue(std::string_view value) {
  lines_.assign(1, GlyphLine());
  row_ = col_ = 0;
  top_ = 0;
  goalColumn_ = -1;
  insert(value);
  scrollToCursor();
}

void TextArea::insertString(std::string_view typed) {
  goalColumn_ = -1;
  insert(typed);
  scrollToCursor();
}

void TextArea::insert(std::string_view typed) {
  std::string clean = cleanInput(typed, true);
  if (charLimit > 0) {
    // With a limit of 10 and 8 characters held, a paste of 5 keeps its first 2. A charLimit of 0
    // or less means no limit.
    const int room = charLimit - length();
    if (room <= 0) return;
    clean = cutToCharacters(clean, static_cast<std::size_t>(room));
  }
  if (clean.empty()) return;
  const std::vector<std::string_view> pieces = text::splitLines(clean);
  GlyphLine& current = lines_[row_];
  if (pieces.size() == 1) {
    col_ = insertText(current, col_, pieces[0]);
    return;
  }
  // The text after the cursor has to be taken before current is cut. Inserting "X\nY\nZ" into
  // "abcd" at 2 gives "abX", "Y" and "Zcd", with the cursor two lines down at column 1.
  GlyphLine last = toGlyphs(joinGlyphs(current, col_));
  const std::size_t lastCol = insertText(last, 0, pieces.back());
  current.resize(col_);
  insertText(current, col_, pieces[0]);
  std::vector<GlyphLine> added;
  for (std::size_t i = 1; i + 1 < pieces.size(); ++i) added.push_back(toGlyphs(pieces[i]));
  added.push_back(std::move(last));
  // This may reallocate lines_, after which the reference current must not be used.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(row_ + 1), added.begin(), added.end());
  row_ += pieces.size() - 1;
  col_ = lastCol;
}

// Within a line count is clamped to the glyphs before the cursor. At column 0 it is ignored, and
// one line break is removed.
void TextArea::eraseBackward(std::size_t count) {
  GlyphLine& line = lines_[row_];
  if (col_ > 0) {
    const std::size_t from = col_ - std::min(count, col_);
    line.erase(line.begin() + static_cast<std::ptrdiff_t>(from), line.begin() + static_cast<std::ptrdiff_t>(col_));
    col_ = from;
  } else if (row_ > 0) {
    // Joins this line to the one above.
    GlyphLine& above = lines_[row_ - 1];
    // Measured in bytes, because a combining mark at the start of the lower line may merge into
    // the last glyph above, and a glyph count would then be off.
    const std::size_t jointBytes = joinGlyphs(above).size();
    // Copied out before the erase destroys line. The reference above stays good, as it names an
    // element before the erased one.
    const std::string rest = joinGlyphs(line);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(row_));
    --row_;
    insertText(above, above.size(), rest);
    col_ = indexAtByte(above, jointBytes);
  }
}

void TextArea::eraseForward(std::size_t count) {
  GlyphLine& line = lines_[row_];
  if (col_ < line.size()) {
    const std::size_t to = std::min(line.size(), col_ + count);
    line.erase(line.begin() + static_cast<std::ptrdiff_t>(col_), line.begin() + static_cast<std::ptrdiff_t>(to));
  } else if (row_ + 1 < lines_.size()) {
    // Joins the next line to this one.
    const std::string rest = joinGlyphs(lines_[row_ + 1]);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(row_ + 1));
    // The cursor stays at the joint, which is found again by bytes since clusters may merge across
    // it.
    const std::size_t jointBytes = joinGlyphs(line).size();
    insertText(line, line.size(), rest);
    col_ = indexAtByte(line, jointBytes);
  }
}

// Greedy wrapping: returns the glyph index at which the rows of the line start, the first being 0,
// so even an empty line has a row. With a text width of 6, wrap is 5 and "ab cde fg" gives 0, 3
// and 7, the rows "ab ", "cde " and "fg".
std::vector<std::size_t> TextArea::rowStarts(const GlyphLine& line) const {
  const int width = textWidth();
  // One column stays free for the cursor at the end of a row; a blank may
  // hang into it.
  const int wrap = std::max(width - 1, 1);
  std::vector<std::size_t> starts{0};
  std::size_t start = 0;
  int cells = 0;
  std::size_t lastBreak = 0;  // just after the last blank of the row; 0 for none
  for (std::size_t i = 0; i < line.size(); ++i) {
    const int w = line[i].width;
    // The test i > start lets a glyph wider than the row have a row to itself instead of leaving
    // an empty row before it.
    if (cells + w > wrap && i > start) {
      if (isSpace(line[i]) && cells + w <= width) {
        // At width 6 the blank of "abcde fg" hangs in the sixth cell and the next row starts at f.
        // If the blank ends the line, this adds an empty row for the cursor, and the check after
        // the loop, which needs start < line.size(), does not add another.
        starts.push_back(i + 1);
        start = i + 1;
        cells = 0;
        lastBreak = 0;
        continue;
      }
      // Breaks after the last blank of the row; a word that fills the row has none and is cut at
      // i.
      const std::size_t cut = lastBreak > start ? lastBreak : i;
      starts.push_back(cut);
      start = cut;
      // The glyphs from the cut up to i move to the new row, so their cells count there.
      cells = widthOf(line, cut, i);
      lastBreak = 0;
      for (std::size_t j = cut; j < i; ++j) {
        if (isSpace(line[j])) lastBreak = j + 1;
      }
    }
    cells += w;
    if (isSpace(line[i])) lastBreak = i + 1;
  }
  // A row too full for the cursor after it leaves the cursor a row of its own.
  if (start < line.size() && cells + 1 > width) starts.push_back(line.size());
  return starts;
}

std::vector<TextArea::Row> TextArea::rows() const {
  std::vector<Row> out;
  for (std::size_t l = 0; l < lines_.size(); ++l) {
    const auto starts = rowStarts(lines_[l]);
    for (std::size_t k = 0; k < starts.size(); ++k) {
      const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : lines_[l].size();
      out.push_back({l, starts[k], end});
    }
  }
  return out;
}

// The last row that begins at or before col_ wins. With rows [0, 3) and [3, 7), column 3 is the
// start of the second row, not the end of the first.
std::size_t TextArea::cursorRow(const std::vector<Row>& rows) const {
  std::size_t found = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].line == row_ && rows[i].begin <= col_) found = i;
    if (rows[i].line > row_) break;
  }
  return found;
}

void TextArea::scrollToCursor() {
  const auto all = rows();
  const std::size_t r = cursorRow(all);
  const std::size_t height = static_cast<std::size_t>(height_);
  if (r < top_) top_ = r;
  // With a height of 4 and the cursor on row 9, top_ becomes 6 and rows 6 to 9 show.
  if (r >= top_ + height) top_ = r + 1 - height;
  // Pulls the window back when rows have gone or the height has grown, so no blank rows show while
  // text above could fill them.
  top_ = std::min(top_, all.size() > height ? all.size() - height : 0);
}

void TextArea::moveVertically(int direction) {
  const auto all = rows();
  const std::size_t r = cursorRow(all);
  const Row& current = all[r];
  // Kept over a run of vertical moves, so going from column 20 through a row of 5 cells comes back
  // to 20. Other keys, setValue and insertString set it to -1 again.
  if (goalColumn_ < 0) goalColumn_ = widthOf(lines_[row_], current.begin, col_);
  if ((direction < 0 && r == 0) || (direction > 0 && r + 1 >= all.size())) return;
  const std::size_t target = direction < 0 ? r - 1 : r + 1;
  const Row& to = all[target];
  const GlyphLine& line = lines_[to.line];
  // On a row that wraps, its end is the start of the next row.
  const bool lastOfLine = target + 1 == all.size() || all[target + 1].line != to.line;
  // cursorRow would read the end of a wrapped row as the next row, so [0, 3) allows columns 0 to
  // 2. An empty row keeps its end, as one less would fall before its start.
  const std::size_t limit = lastOfLine || to.end == to.begin ? to.end : to.end - 1;
  std::size_t pos = to.begin;
  int cells = 0;
  while (pos < limit && cells + line[pos].width <= goalColumn_) cells += line[pos++].width;
  row_ = to.line;
  col_ = pos;
}

// Returns false for a name it does not know, and true for a known one even when the cursor could
// not move.
bool TextArea::applyKey(std::string_view name) {
  // Names the line the cursor was on at the start; branches that change row_ index lines_ again.
  GlyphLine& line = lines_[row_];
  const std::size_t end = line.size();
  if (name == "left" || name == "ctrl+b") {
    if (col_ > 0) {
      --col_;
    } else if (row_ > 0) {
      --row_;
      col_ = lines_[row_].size();
    }
  } else if (name == "right" || name == "ctrl+f") {
    if (col_ < end) {
      ++col_;
    } else if (row_ + 1 < lines_.size()) {
      ++row_;
      col_ = 0;
    }
  } else if (name == "alt+left" || name == "ctrl+left" || name == "alt+b") {
    // At the start of a line a word move goes just to the end of the line above and does not cross
    // a word there as well.
    if (col_ == 0 && row_ > 0) {
      --row_;
      col_ = lines_[row_].size();
    } else {
      col_ = wordStartBefore(line, col_);
    }
  } else if (name == "alt+right" || name == "ctrl+right" || name == "alt+f") {
    if (col_ == end && row_ + 1 < lines_.size()) {
      ++row_;
      col_ = 0;
    } else {
      col_ = wordEndAfter(line, col_);
    }
  } else if (name == "home" || name == "ctrl+a") {
    col_ = 0;
  } else if (name == "end" || name == "ctrl+e") {
    col_ = end;
  } else if (name == "ctrl+home" || name == "alt+<") {
    row_ = col_ = 0;
  } else if (name == "ctrl+end" || name == "alt+>") {
    row_ = lines_.size() - 1;
    col_ = lines_[row_].size();
  } else if (name == "enter") {
    insert("\n");
  } else if (name == "backspace" || name == "ctrl+h") {
    eraseBackward(1);
  } else if (name == "delete" || name == "ctrl+d") {
    eraseForward(1);
  } else if (name == "alt+backspace" || name == "ctrl+w") {
    // In "ab cd" at column 5 the word starts at 3, so 2 glyphs go. At column 0 the count of 1
    // makes eraseBackward join the lines.
    eraseBackward(col_ == 0 ? 1 : col_ - wordStartBefore(line, col_));
  } else if (name == "alt+delete" || name == "alt+d") {
    eraseForward(col_ == end ? 1 : wordEndAfter(line, col_) - col_);
  } else if (name == "ctrl+u") {
    // The guard keeps ctrl+u inside its line: at column 0 eraseBackward would join it to the one
    // above. ctrl+k has no such guard and does join at the end of a line.
    if (col_ > 0) eraseBackward(col_);
  } else if (name == "ctrl+k") {
    eraseForward(col_ == end ? 1 : end - col_);
  } else {
    return false;
  }
  return true;
}

term::Cmd TextArea::update(const term::Msg& msg) {
  // Handed on before the focus check, because the cursor tests id, tag and focus itself. A blink
  // neither scrolls nor resets the goal column.
  if (std::any_cast<BlinkMsg>(&msg)) return cursor_.update(msg);
  const auto* key = std::any_cast<term::KeyMsg>(&msg);
  if (!key || !focused()) return term::Cmd();
  const bool vertical = !key->paste && (key->name == "up" || key->name == "ctrl+p" ||
                                        key->name == "down" || key->name == "ctrl+n");
  if (vertical) {
    moveVertically(key->name == "up" || key->name == "ctrl+p" ? -1 : 1);
  } else {
    goalColumn_ = -1;
    // A paste is inserted whatever its key name. Text typed with alt held is left to applyKey,
    // which knows names such as alt+b.
    if (key->paste || (!key->alt && !key->text.empty())) {
      insert(key->text);
    } else if (!applyKey(key->name)) {
      return term::Cmd();
    }
  }
  scrollToCursor();
  // Shows the cursor at once and makes the running blink timer stale, so it does not vanish in the
  // middle of typing.
  return cursor_.reset();
}

std::string TextArea::renderRow(const Row& row, const TextAreaStyles& styles, bool cursorHere) const {
  const GlyphLine& line = lines_[row.line];
  // The cursor line is the whole logical line, so its other wrapped rows take this style too.
  const text::Style& style = row.line == row_ ? styles.cursorLine : styles.text;
  // In the hidden half of the blink the cell is still drawn, in the style of the row, so the width
  // does not change.
  const text::Style& under = cursor_.visible() ? cursorStyle : style;
  std::string out;
  int used = 0;
  if (cursorHere) {
    out += style.render(joinGlyphs(line, row.begin, col_));
    used += widthOf(line, row.begin, col_);
    if (col_ < row.end) {
      out += under.render(line[col_].bytes);
      out += style.render(joinGlyphs(line, col_ + 1, row.end));
      used += widthOf(line, col_, row.end);
    } else {
      // Past the last glyph the cursor is drawn on a blank that takes one cell, the one rowStarts
      // tries to keep free.
      out += under.render(" ");
      used += 1;
    }
  } else {
    out += style.render(joinGlyphs(line, row.begin, row.end));
    used += widthOf(line, row.begin, row.end);
  }
  if (used < textWidth()) out += style.render(text::blanks(textWidth() - used));
  return out;
}

std::string TextArea::view() const {
  const TextAreaStyles& styles = focused() ? focusedStyle : blurredStyle;
  const std::string promptText = styles.prompt.render(prompt);
  const std::string emptyRow = promptText + styles.text.render(text::blanks(textWidth()));
  std::vector<std::string> out;
  // A text of one line break has two lines, so it already hides the placeholder.
  if (lines_.size() == 1 && lines_[0].empty() && !placeholder.empty()) {
    const GlyphLine holder = toGlyphs(text::splitLines(placeholder).front());
    std::string row = promptText;
    std::size_t first = 0;
    if (cursor_.visible() && !holder.empty()) {
      row += cursorStyle.render(holder[0].bytes);
      first = 1;
    }
    // With a text width of 10 and a one-cell glyph under the cursor, the rest is cut and padded to
    // 9 cells.
    const int room = std::max(textWidth() - widthOf(holder, 0, first), 0);
    const std::string rest = text::truncate(joinGlyphs(holder, first), room);
    row += styles.placeholder.render(rest);
    row += styles.text.render(text::blanks(room - text::stringWidth(rest)));
    out.push_back(std::move(row));
  } else {
    const auto all = rows();
    const std::size_t cursorAt = cursorRow(all);
    for (std::size_t i = top_; i < all.size() && out.size() < static_cast<std::size_t>(height_); ++i) {
      out.push_back(promptText + renderRow(all[i], styles, i == cursorAt));
    }
  }
  while (out.size() < static_cast<std::size_t>(height_)) out.push_back(emptyRow);
  std::string block;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i) block += '\n';
    block += out[i];
  }
  return styles.base.render(block);
}

}  // namespace ozmira::widgets
