#pragma once

// Test support: libvterm as the terminal a renderer's or a program's output
// is played into, read back cell by cell.

#include <vterm.h>

#include <string>
#include <string_view>
#include <vector>

#include "term/terminal.h"
#include "text/utf8.h"

namespace ozmira::term::testing {

// A real terminal emulator that a program's output is played into.
class Emulator {
 public:
  Emulator(int width, int height) : vt_(vterm_new(height, width)), width_(width), height_(height) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    feed(enterSequence());
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  void resize(int width, int height) {
    width_ = width;
    height_ = height;
    vterm_set_size(vt_, height, width);
  }

  VTermScreenCell cell(int x, int y) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{y, x}, &c);
    return c;
  }

  // Row y as text, trailing blanks dropped.
  std::string row(int y) const {
    std::string out;
    for (int x = 0; x < width_;) {
      const VTermScreenCell c = cell(x, y);
      if (c.chars[0] == 0) {
        out += ' ';
      } else {
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i) text::appendUtf8(out, c.chars[i]);
      }
      x += c.width > 0 ? c.width : 1;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }

  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (int y = 0; y < height_; ++y) out.push_back(row(y));
    return out;
  }

  int height() const { return height_; }

  // The cells, "x,y" each, that show the terminal's own background.
  std::vector<std::string> unpainted() const {
    std::vector<std::string> out;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const VTermScreenCell c = cell(x, y);
        if (VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) out.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    }
    return out;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int width_;
  int height_;
};

}  // namespace ozmira::term::testing
