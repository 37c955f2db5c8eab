/*
 * Runs Terminal on a pseudo-terminal and on a pipe and compares what it writes with
 * enterSequence() and restoreSequence(), byte for byte. The record of the entered terminal is
 * shared by the whole process, so each test has to end with its Terminal restored, by hand or by
 * the destructor; one left entered would make the next enter() fail.
 */
#include "term/terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "term/pty_fixture.h"

namespace ozmira::term {
namespace {

using testing::Pty;

TEST(Terminal, EnterAndRestoreOnATerminal) {
  Pty pty(90, 33);
  const termios before = pty.settings();
  {
    Terminal terminal(pty.slave(), pty.slave());
    ASSERT_TRUE(terminal.enter());
    EXPECT_EQ(terminal.size(), (WindowSizeMsg{90, 33}));
    const termios raw = pty.settings();
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
    EXPECT_FALSE(raw.c_oflag & OPOST);
    ASSERT_TRUE(pty.waitForOutput(enterSequence()));
  }  // restored on destruction
  ASSERT_TRUE(pty.waitForOutput(restoreSequence()));
  // Equality, not a search, so that a sequence written twice fails too.
  EXPECT_EQ(pty.output(), std::string(enterSequence()) + std::string(restoreSequence()));
  const termios after = pty.settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST(Terminal, ModesItTurnsOnAreTurnedOff) {
  // alternate screen, hidden cursor, autowrap off, button-motion mouse, SGR
  // mouse, bracketed paste; each undone on restore.
  const std::string enter(enterSequence());
  const std::string restore(restoreSequence());
  for (const char* mode : {"1049", "25", "7", "1002", "1006", "2004"}) {
    const std::string on = std::string("\x1b[?") + mode + "h";
    const std::string off = std::string("\x1b[?") + mode + "l";
    // Some modes are entered by switching them off: for "25", enter holds ESC[?25l, so restore
    // must hold ESC[?25h.
    const bool setInEnter = enter.find(on) != std::string::npos;
    const bool clearedInEnter = enter.find(off) != std::string::npos;
    EXPECT_TRUE(setInEnter || clearedInEnter) << mode;
    EXPECT_NE(restore.find(setInEnter ? off : on), std::string::npos) << mode;
  }
}

TEST(Terminal, APipeIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    Terminal terminal(fds[0], fds[1]);
    // isatty() is false here, so enter() leaves the input settings alone and still writes its
    // sequence.
    ASSERT_TRUE(terminal.enter());
    EXPECT_FALSE(terminal.size());
    terminal.restore();
    terminal.restore();  // twice is once
  }
  // Larger than both sequences together, so that surplus bytes would show.
  std::string written(256, '\0');
  const ssize_t n = ::read(fds[0], written.data(), written.size());
  ASSERT_GT(n, 0);
  written.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(written, std::string(enterSequence()) + std::string(restoreSequence()));
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(Terminal, OnlyOneAtATime) {
  Pty pty(80, 24);
  Terminal first(pty.slave(), pty.slave());
  Terminal second(pty.slave(), pty.slave());
  ASSERT_TRUE(first.enter());
  // Refused before second changes any settings, which leaves first free to restore the original
  // ones.
  auto entered = second.enter();
  ASSERT_FALSE(entered);
  EXPECT_EQ(entered.error().message(), "another terminal is already in use");
  first.restore();
  EXPECT_TRUE(second.enter());
}

TEST(Terminal, CrashRestoreUndoesTheEnteredTerminal) {
  Pty pty(80, 24);
  Terminal terminal(pty.slave(), pty.slave());
  ASSERT_TRUE(terminal.enter());
  restoreTerminalAfterCrash();
  EXPECT_TRUE(pty.settings().c_lflag & ECHO);
  ASSERT_TRUE(pty.waitForOutput(restoreSequence()));
  restoreTerminalAfterCrash();  // nothing left to restore
  // The object still counts as entered, but the crash flag is already cleared, so it writes no
  // second restore sequence.
  terminal.restore();
  EXPECT_EQ(pty.output(), std::string(enterSequence()) + std::string(restoreSequence()));
}

}  // namespace
}  // namespace ozmira::term
