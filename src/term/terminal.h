#pragma once

// The terminal a program runs on: raw keyboard input, the alternate screen,
// a hidden cursor, autowrap off, cell-motion mouse reporting in the SGR
// encoding and bracketed paste; and the way back to how it was.
//
// While a Terminal is entered, restoreTerminalAfterCrash() can put the
// terminal back from a signal handler.

#include <optional>
#include <string_view>
#include <termios.h>

#include "base/error.h"
#include "term/msg.h"

namespace ozmira::term {

// What enter() writes, and what restore() writes to undo it.
std::string_view enterSequence();
std::string_view restoreSequence();

class Terminal {
 public:
  Terminal(int input, int output) : input_(input), output_(output) {}
  ~Terminal() { restore(); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Raw mode when the input is a terminal, then the modes above. Only one
  // Terminal may be entered at a time.
  base::Result<> enter();

  // Undoes enter(); does nothing when not entered.
  void restore();

  // The size in cells, when the output (or the input) is a terminal that
  // knows it.
  std::optional<WindowSizeMsg> size() const;

 private:
  int input_;
  int output_;
  bool entered_ = false;
  std::optional<termios> saved_;
};

// Restores the entered terminal, if any: the modes and the saved input
// settings. Async-signal-safe; for crash handlers.
void restoreTerminalAfterCrash() noexcept;

}  // namespace ozmira::term
