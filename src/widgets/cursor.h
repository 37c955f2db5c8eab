#pragma once

// The blinking cursor of the text widgets. While focused it shows and hides
// every half second through Tick commands carrying a BlinkMsg; a blink
// message meant for another cursor, or an older timer of this one, is
// ignored, so at most one timer per cursor takes effect.

#include "term/cmd.h"
#include "term/msg.h"

namespace ozmira::widgets {

// One blink of cursor `id`; `tag` tells its timers apart.
struct BlinkMsg {
  int id = 0;
  int tag = 0;
};

class Cursor {
 public:
  Cursor();

  // Shown at once, then blinking; returns the first timer.
  term::Cmd focus();
  void blur();
  bool focused() const { return focused_; }

  // Whether the cursor is drawn now.
  bool visible() const { return focused_ && visible_; }

  // After an edit: shown again, the blink restarted.
  term::Cmd reset();

  // The timer that starts the blinking, as a program's Init may return it.
  term::Cmd blink();

  // Toggles on its own blink messages and returns the next timer.
  term::Cmd update(const term::Msg& msg);

 private:
  term::Cmd schedule();

  int id_;
  int tag_ = 0;
  bool focused_ = false;
  bool visible_ = true;
};

}  // namespace ozmira::widgets
