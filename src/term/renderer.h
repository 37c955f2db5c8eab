#pragma once

// Turns whole frames (the model's view, lines separated by '\n') into the
// bytes that update a terminal from the previous frame: only lines that
// changed are written, each frame inside synchronized-output brackets (DEC
// mode 2026) so the terminal shows it at once, and the screen is cleared
// only for the first frame, after a resize and when the ground changes.
//
// The terminal runs with autowrap off (see enterSequence), so the renderer
// never measures text: a changed line is erased and written whole, which
// keeps wide characters and styles right whatever they are, and a line too
// wide for the screen is clipped at the right edge instead of spilling
// onto the next row. Rows past the screen's height are not drawn.

#include <string>
#include <string_view>
#include <vector>

namespace ozmira::term {

class Renderer {
 public:
  Renderer() { paint({}); }

  // The screen changed size: rows is its height, 0 when unknown (then
  // every line is drawn). The next frame is drawn on a cleared screen.
  void resize(int rows);

  // The SGR sequence erased cells are given: a painted ground, or empty for
  // the terminal's own background. Cleared rows and the rest of a row past
  // its line get it. A change draws the next frame on a cleared screen.
  void paint(std::string_view groundSgr);

  // The bytes that turn the last frame into this one; empty when nothing
  // changed. Valid until the next call.
  const std::string& render(std::string frame);

 private:
  struct Line {
    std::size_t offset = 0, size = 0;  // within the frame
  };

  std::string frame_;        // the last frame drawn
  std::vector<Line> lines_;  // its rows
  std::vector<Line> next_;   // the rows of the frame being drawn
  std::string out_;
  // The clearing sequences, with the ground.
  std::string clearScreen_;
  std::string resetAndEraseLine_;
  int rows_ = 0;
  bool redraw_ = true;
};

}  // namespace ozmira::term
