#include "term/terminal.h"

#include <atomic>
#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

#include "base/files.h"

namespace ozmira::term {
namespace {

constexpr std::string_view kEnter =
    "\x1b[?1049h"  // alternate screen
    "\x1b[?25l"    // hide the cursor
    "\x1b[?7l"     // no autowrap: over-long lines are clipped
    "\x1b[?1002h"  // report presses, releases and motion while a button is held
    "\x1b[?1006h"  // in the SGR encoding
    "\x1b[?2004h"; // bracketed paste

constexpr std::string_view kRestore =
    "\x1b[?2026l"  // end a synchronized update a signal may have cut short
    "\x1b[?2004l"
    "\x1b[?1006l"
    "\x1b[?1002l"
    "\x1b[?7h"
    "\x1b[m"
    "\x1b[?25h"
    "\x1b[?1049l";

// The entered terminal, for the crash handler. Written before `active` is
// set and read only after it is seen set.
struct CrashState {
  int input = -1;
  int output = -1;
  bool hasTermios = false;
  termios saved{};
};
CrashState crashState;
std::atomic<bool> crashActive{false};

termios rawFrom(termios t) {
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

std::string_view enterSequence() { return kEnter; }
std::string_view restoreSequence() { return kRestore; }

base::Result<> Terminal::enter() {
  if (entered_) return {};
  if (crashActive.load()) return base::fail("another terminal is already in use");
  if (::isatty(input_)) {
    termios current{};
    if (::tcgetattr(input_, &current) != 0) {
      return base::fail(base::errnoError("read terminal settings", errno));
    }
    const termios raw = rawFrom(current);
    if (::tcsetattr(input_, TCSANOW, &raw) != 0) {
      return base::fail(base::errnoError("set raw mode", errno));
    }
    saved_ = current;
  }
  crashState = CrashState{input_, output_, saved_.has_value(), saved_.value_or(termios{})};
  crashActive.store(true);
  entered_ = true;
  base::writeAllBytes(output_, kEnter);
  return {};
}

void Terminal::restore() {
  if (!entered_) return;
  entered_ = false;
  const bool restoredAfterCrash = !crashActive.exchange(false);
  if (!restoredAfterCrash) {
    base::writeAllBytes(output_, kRestore);
    if (saved_) ::tcsetattr(input_, TCSANOW, &*saved_);
  }
  saved_.reset();
}

std::optional<WindowSizeMsg> Terminal::size() const {
  for (int fd : {output_, input_}) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      return WindowSizeMsg{ws.ws_col, ws.ws_row};
    }
  }
  return std::nullopt;
}

void restoreTerminalAfterCrash() noexcept {
  if (!crashActive.exchange(false)) return;
  base::writeAllBytes(crashState.output, kRestore);
  if (crashState.hasTermios) ::tcsetattr(crashState.input, TCSANOW, &crashState.saved);
}

}  // namespace ozmira::term
