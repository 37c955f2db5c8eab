#pragma once

// Mouse messages, as the terminal reports them with cell-motion tracking in
// the SGR encoding: presses, releases, motion while a button is held, and
// wheel notches (reported as presses).

namespace ozmira::term {

enum class MouseAction { Press, Release, Motion };

enum class MouseButton {
  None,
  Left,
  Middle,
  Right,
  WheelUp,
  WheelDown,
  WheelLeft,
  WheelRight,
  Backward,
  Forward,
  Button10,
  Button11,
};

struct MouseMsg {
  int x = 0;  // column, 0 at the left edge
  int y = 0;  // row, 0 at the top
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  MouseAction action = MouseAction::Press;
  MouseButton button = MouseButton::None;
  bool operator==(const MouseMsg&) const = default;
};

}  // namespace ozmira::term
