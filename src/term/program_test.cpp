/*
 * Runs whole programs against a pseudo-terminal and checks both what reaches Update and what is
 * written to the screen. A Recorder model logs messages under a lock, and the fixture runs the
 * program on a second thread while the test thread types, raises signals and waits for a logged
 * message or for output. Such a wait keeps a test from acting before the program is ready. The
 * program ends by ctrl+c, a Quit command, a signal or an exception, and its thread is joined
 * before the result is read. The background tests replay the output into an emulated screen, and
 * the crash test uses a child process.
 */
#include "term/program.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "term/background.h"
#include "term/key.h"
#include "term/mouse.h"
#include "term/pty_fixture.h"
#include "term/terminal.h"
#include "term/vterm_fixture.h"
#include "text/color.h"

namespace ozmira::term {
namespace {

using namespace std::chrono_literals;
using testing::Pty;

// Gives each message a short text that tests compare and the view shows, such as "key:up" or
// "mouse:4,2 press". A mouse action other than a press reads as a release, and an unknown type as
// "other".
std::string received(const Msg& msg) {
  if (auto* key = std::any_cast<KeyMsg>(&msg)) return "key:" + key->name;
  if (auto* m = std::any_cast<MouseMsg>(&msg)) {
    return "mouse:" + std::to_string(m->x) + "," + std::to_string(m->y) +
           (m->action == MouseAction::Press ? " press" : " release");
  }
  if (auto* size = std::any_cast<WindowSizeMsg>(&msg)) {
    return "size:" + std::to_string(size->width) + "x" + std::to_string(size->height);
  }
  if (auto* text = std::any_cast<std::string>(&msg)) return "msg:" + *text;
  return "other";
}

// A model that records what reaches Update and shows the count; what Init
// and Update return is up to each test.
class Recorder : public Model {
 public:
  std::function<Cmd()> init = [] { return Cmd(); };
  std::function<Cmd(const Msg&)> update = [](const Msg&) { return Cmd(); };

  Cmd Init() override { return init(); }

  // The message is logged before the callback runs, so one that makes it throw or quit is still on
  // record. The callback runs outside the lock, so a slow one does not block the test thread in
  // seen() or waitFor().
  Cmd Update(Msg msg) override {
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(received(msg));
      changed_.notify_all();
    }
    return update(msg);
  }

  std::string View() const override {
    std::lock_guard lock(mutex_);
    return "seen " + std::to_string(seen_.size()) + "\nlast " + (seen_.empty() ? "" : seen_.back());
  }

  std::vector<std::string> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  // Waits until Update saw what; false when it gave up.
  bool waitFor(const std::string& what, std::chrono::milliseconds timeout = 20s) const {
    std::unique_lock lock(mutex_);
    // The whole log is searched, so a message that came before the call counts too, and a timeout
    // of 0ms is a plain check that does not wait.
    return changed_.wait_for(lock, timeout, [&] {
      return std::find(seen_.begin(), seen_.end(), what) != seen_.end();
    });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> seen_;
};

// Raw mode turns off signal keys, so ctrl+c arrives as the byte 0x03 and becomes a key, not a
// SIGINT.
Cmd quitOnCtrlC(const Msg& msg) {
  if (auto* key = std::any_cast<KeyMsg>(&msg); key && key->name == "ctrl+c") return Quit();
  return Cmd();
}

// Runs the program on the pty in a thread of its own; it reads the pty too
// unless options name another input.
class Running {
 public:
  // Model and pty are captured by reference and must outlive the thread; the options are copied,
  // because the thread fills in the pty's descriptors. STDIN_FILENO stands for no choice of input,
  // so a test's own pipe is left alone.
  Running(Model& model, Pty& pty, ProgramOptions options)
      : thread_([this, &model, &pty, options]() mutable {
          if (options.input == STDIN_FILENO) options.input = pty.slave();
          options.output = pty.slave();
          result_ = Program(model, options).Run();
        }) {}
  // Covers a test that stopped at a failed assertion before finish(): destroying a thread that is
  // still joinable would end the whole process.
  ~Running() {
    if (thread_.joinable()) thread_.join();
  }
  base::Result<> finish() {
    thread_.join();
    return result_;
  }

 private:
  // Declared before the thread so that it is constructed before the thread can assign to it; it is
  // read only after the join.
  base::Result<> result_;
  std::thread thread_;
};

// The program on an 80 x 24 pty, run in a thread of its own by run().
class ConcurrentProgram : public ::testing::Test {
 protected:
  void run(ProgramOptions options = {}) { running_.emplace(model, pty, options); }
  base::Result<> finish() { return running_->finish(); }
  // Types ctrl+c, on which quitOnCtrlC quits, and waits for the end.
  base::Result<> quitWithCtrlC() {
    pty.type("\x03");
    return finish();
  }

  Pty pty{80, 24};
  Recorder model;

 private:
  // Declared last, so it is destroyed first and its thread is joined while the pty and the model
  // still exist.
  std::optional<Running> running_;
};

TEST_F(ConcurrentProgram, InitCommandUpdatesAndQuit) {
  const termios before = pty.settings();
  model.init = [] { return Cmd("hello", [] { return Msg(std::string("hi")); }); };
  model.update = [](const Msg& msg) {
    auto* text = std::any_cast<std::string>(&msg);
    return text && *text == "hi" ? Quit() : Cmd();
  };
  run();
  ASSERT_TRUE(finish());
  // The loop delivers the size itself before its first wait, while the command's result has to
  // come through the inbox, so the size is first however fast the command is.
  EXPECT_EQ(model.seen().front(), "size:80x24");
  EXPECT_TRUE(model.waitFor("msg:hi", 0ms));

  ASSERT_TRUE(pty.waitForOutput(restoreSequence()));
  const std::string out = pty.output();
  EXPECT_TRUE(out.starts_with(enterSequence()));
  EXPECT_TRUE(out.ends_with(restoreSequence()));
  const termios after = pty.settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST_F(ConcurrentProgram, RawModeWhileRunningAndEchoAfter) {
  model.update = quitOnCtrlC;
  run();
  // The size is sent after the terminal is entered, so once it is logged the raw settings are in
  // force.
  ASSERT_TRUE(model.waitFor("size:80x24"));
  const termios during = pty.settings();
  EXPECT_FALSE(during.c_lflag & ECHO);
  EXPECT_FALSE(during.c_lflag & ICANON);
  EXPECT_FALSE(during.c_lflag & ISIG);
  ASSERT_TRUE(quitWithCtrlC());
  const termios after = pty.settings();
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ICANON);
}

TEST_F(ConcurrentProgram, KeysPastesAndMouseReachUpdateInOrder) {
  model.update = quitOnCtrlC;
  run();
  ASSERT_TRUE(model.waitFor("size:80x24"));
  // In order: a letter, the up arrow, a paste, a left press and its release, a carriage return and
  // ctrl+home. SGR mouse reports count cells from 1, so column 5 and row 3 become 4,2. The line
  // feed within the paste stays part of its name.
  pty.type("a\x1b[A\x1b[200~two\nlines\x1b[201~\x1b[<0;5;3M\x1b[<0;5;3m\r\x1b[1;5H");
  ASSERT_TRUE(model.waitFor("key:ctrl+home"));
  ASSERT_TRUE(quitWithCtrlC());
  EXPECT_EQ(model.seen(), (std::vector<std::string>{"size:80x24", "key:a", "key:up",
                                                    "key:[two\nlines]", "mouse:4,2 press",
                                                    "mouse:4,2 release", "key:enter",
                                                    "key:ctrl+home", "key:ctrl+c"}));
}

TEST_F(ConcurrentProgram, LoneEscapeArrivesAfterTheTimeout) {
  model.update = quitOnCtrlC;
  run();
  ASSERT_TRUE(model.waitFor("size:80x24"));
  pty.type("\x1b");
  EXPECT_TRUE(model.waitFor("key:esc"));
  ASSERT_TRUE(quitWithCtrlC());
}

TEST_F(ConcurrentProgram, AnEscapeReadBeforeTheNextKeyIsEscNotAlt) {
  // Input from a pipe, so the test sees when the loop has read the Escape.
  int input[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  model.update = [](const Msg& msg) {
    auto* key = std::any_cast<KeyMsg>(&msg);
    // The text is compared, not the name, since alt+q has the text "q" too: a wrong decoding still
    // ends the program and shows up in the final comparison instead of hanging.
    return key && key->text == "q" ? Quit() : Cmd();
  };
  // A long timeout rules out the flush, so only the arrival of the next key can settle the Escape.
  run({.input = input[0], .escapeTimeout = 20s});
  ASSERT_TRUE(model.waitFor("size:80x24"));
  ASSERT_EQ(::write(input[1], "\x1b", 1), 1);
  // Starts at 1 so that the loop is entered. FIONREAD gives the bytes still in the pipe; at 0 the
  // program has taken the Escape, and the q is sure to come in a later read.
  int unread = 1;
  for (auto until = std::chrono::steady_clock::now() + 20s; unread > 0 && std::chrono::steady_clock::now() < until;) {
    ASSERT_EQ(::ioctl(input[0], FIONREAD, &unread), 0);
    if (unread > 0) std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(unread, 0);
  ASSERT_EQ(::write(input[1], "q", 1), 1);
  ASSERT_TRUE(finish());
  EXPECT_EQ(model.seen(), (std::vector<std::string>{"size:80x24", "key:esc", "key:q"}));
  ::close(input[0]);
  ::close(input[1]);
}

TEST_F(ConcurrentProgram, ResizeSendsTheNewSize) {
  model.update = quitOnCtrlC;
  run();
  ASSERT_TRUE(model.waitFor("size:80x24"));
  // The new size has to be in place before the signal, as the loop reads it on handling the signal
  // and ignores one that has not changed.
  pty.resize(100, 30);
  ::raise(SIGWINCH);
  EXPECT_TRUE(model.waitFor("size:100x30"));
  ASSERT_TRUE(quitWithCtrlC());
}

TEST_F(ConcurrentProgram, InterruptEndsWithTheInterruptError) {
  run();
  ASSERT_TRUE(model.waitFor("size:80x24"));
  ::raise(SIGINT);
  auto result = finish();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "program was killed: program was interrupted");
  EXPECT_TRUE(pty.waitForOutput(restoreSequence()));
  EXPECT_TRUE(pty.settings().c_lflag & ECHO);
}

TEST_F(ConcurrentProgram, TerminationEndsNormally) {
  run();
  ASSERT_TRUE(model.waitFor("size:80x24"));
  ::raise(SIGTERM);
  EXPECT_TRUE(finish());
  EXPECT_TRUE(pty.waitForOutput(restoreSequence()));
}

TEST_F(ConcurrentProgram, PanicInUpdateEndsWithThePanicError) {
  model.update = [](const Msg& msg) -> Cmd {
    if (std::any_cast<KeyMsg>(&msg)) throw std::runtime_error("boom");
    return Cmd();
  };
  run();
  ASSERT_TRUE(model.waitFor("size:80x24"));
  pty.type("x");
  auto result = finish();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "program was killed: program experienced a panic");
  EXPECT_TRUE(pty.waitForOutput(restoreSequence()));
  EXPECT_TRUE(pty.settings().c_lflag & ECHO);
}

TEST_F(ConcurrentProgram, PanicInACommandEndsWithThePanicError) {
  model.init = [] { return Cmd("throws", []() -> Msg { throw std::runtime_error("boom"); }); };
  run();
  auto result = finish();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "program was killed: program experienced a panic");
}

TEST_F(ConcurrentProgram, BatchMembersRunConcurrently) {
  // Each member waits for the other to start: run one after the other, both
  // would only give up.
  struct Meeting {
    std::mutex mutex;
    std::condition_variable cv;
    int arrived = 0;
  };
  auto meeting = std::make_shared<Meeting>();
  auto member = [meeting](std::string name) {
    return Cmd(name, [meeting, name] {
      std::unique_lock lock(meeting->mutex);
      ++meeting->arrived;
      meeting->cv.notify_all();
      // Waiting releases the mutex, which lets the second member in to raise the count to 2 and
      // wake the first.
      const bool met = meeting->cv.wait_for(lock, 20s, [&] { return meeting->arrived == 2; });
      return Msg(name + (met ? " met" : " alone"));
    });
  };
  model.init = [&] { return Batch(member("a"), member("b")); };
  int results = 0;
  model.update = [&](const Msg& msg) {
    // Quits on the second result only, because messages after the end are dropped and both have to
    // be on record.
    if (std::any_cast<std::string>(&msg) && ++results == 2) return Quit();
    return Cmd();
  };
  run();
  ASSERT_TRUE(finish());
  EXPECT_TRUE(model.waitFor("msg:a met", 0ms));
  EXPECT_TRUE(model.waitFor("msg:b met", 0ms));
}

TEST_F(ConcurrentProgram, BlockedCommandDoesNotDelayTheEnd) {
  struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
  };
  // Shared ownership, because the blocked command still uses the gate after the program, and maybe
  // the test, has ended.
  auto gate = std::make_shared<Gate>();
  model.init = [gate] {
    return Batch(Cmd("blocked",
                     [gate] {
                       std::unique_lock lock(gate->mutex);
                       gate->cv.wait(lock, [&] { return gate->open; });
                       return Msg(std::string("unblocked"));
                     }),
                 Quit());
  };
  run();
  ASSERT_TRUE(finish());
  {
    std::lock_guard lock(gate->mutex);
    EXPECT_FALSE(gate->open);  // the loop ended while the command still waited
    gate->open = true;
  }
  gate->cv.notify_all();
  // The command is free to finish now, but its result has no loop left to deliver it.
  EXPECT_FALSE(model.waitFor("msg:unblocked", 0ms));
}

TEST_F(ConcurrentProgram, CommandsOneAfterAnotherShareTheirWorkers) {
  // As an event wait does: each result brings the next command.
  constexpr int kCommands = 50;
  struct Threads {
    std::mutex mutex;
    std::set<pid_t> ids;
  };
  auto threads = std::make_shared<Threads>();
  auto next = [threads] {
    return Cmd("next", [threads] {
      std::lock_guard lock(threads->mutex);
      threads->ids.insert(::gettid());
      return Msg(std::string("ran"));
    });
  };
  model.init = next;
  int ran = 0;
  model.update = [&](const Msg& msg) {
    if (!std::any_cast<std::string>(&msg)) return Cmd();
    return ++ran == kCommands ? Quit() : next();
  };
  run();
  ASSERT_TRUE(finish());
  ASSERT_EQ(ran, kCommands);
  std::lock_guard lock(threads->mutex);
  // A worker that has posted its result may not be idle again yet when the
  // next command starts, so there may be a second or third; never one each.
  EXPECT_LE(threads->ids.size(), 4u);
}

TEST_F(ConcurrentProgram, TickFiresOnce) {
  model.init = [] { return Tick(20ms, [](auto) { return Msg(std::string("tick")); }); };
  model.update = [](const Msg& msg) {
    auto* text = std::any_cast<std::string>(&msg);
    return text ? Quit() : Cmd();
  };
  run();
  ASSERT_TRUE(finish());
  EXPECT_EQ(model.seen(), (std::vector<std::string>{"size:80x24", "msg:tick"}));
}

TEST_F(ConcurrentProgram, IdleWorkRunsOnTheLoopsThreadAfterWhatWaits) {
  std::thread::id loop, idle;
  model.init = [&] {
    loop = std::this_thread::get_id();
    return Idle([&] {
      idle = std::this_thread::get_id();
      return Msg(std::string("idle"));
    });
  };
  model.update = [](const Msg& msg) {
    auto* text = std::any_cast<std::string>(&msg);
    return text ? Quit() : Cmd();
  };
  run();
  ASSERT_TRUE(finish());
  // The size sent at start waited before it.
  EXPECT_EQ(model.seen(), (std::vector<std::string>{"size:80x24", "msg:idle"}));
  EXPECT_EQ(idle, loop);
}

// Idle work that asks for more each time never holds up keys or frames.
TEST_F(ConcurrentProgram, EndlessIdleWorkLetsKeysAndFramesThrough) {
  std::atomic<int> pieces = 0;
  // Each piece's message brings the next piece, so the idle queue keeps refilling and the loop's
  // wait time stays at zero.
  auto piece = [&] { return Idle([&] { return Msg(std::string("piece " + std::to_string(++pieces))); }); };
  model.init = piece;
  model.update = [&](const Msg& msg) {
    if (auto* key = std::any_cast<KeyMsg>(&msg); key && key->name == "ctrl+c") return Quit();
    return std::any_cast<std::string>(&msg) ? piece() : Cmd();
  };
  run();
  ASSERT_TRUE(model.waitFor("msg:piece 10"));
  pty.type("q");
  ASSERT_TRUE(model.waitFor("key:q"));
  ASSERT_TRUE(pty.waitForOutput("last msg:piece"));
  ASSERT_TRUE(quitWithCtrlC());
  EXPECT_GT(pieces.load(), 10);
}

std::size_t countOf(std::string_view haystack, std::string_view needle) {
  std::size_t count = 0;
  // Moves on by one character after a hit, so overlapping matches count: "aa" is found twice in
  // "aaa".
  for (auto pos = haystack.find(needle); pos != std::string_view::npos;
       pos = haystack.find(needle, pos + 1)) {
    ++count;
  }
  return count;
}

TEST_F(ConcurrentProgram, ABurstOfInputIsDrawnInFewFrames) {
  model.update = quitOnCtrlC;
  run();
  ASSERT_TRUE(pty.waitForOutput("seen 1"));
  pty.type(std::string(300, 'x'));
  // The start-up size is message 1, so 300 keys bring the count to 301, and the closing ctrl+c
  // makes it 302.
  ASSERT_TRUE(pty.waitForOutput("seen 301"));
  ASSERT_TRUE(quitWithCtrlC());
  // Frames are drawn at most 60 times a second, not once per message.
  EXPECT_LT(countOf(pty.output(), "\x1b[?2026h"), 100u);
  EXPECT_EQ(model.seen().size(), 302u);
}

TEST_F(ConcurrentProgram, ViewIsDrawnOnTheScreen) {
  model.update = quitOnCtrlC;
  run();
  ASSERT_TRUE(pty.waitForOutput("last size:80x24"));
  pty.type("q");
  EXPECT_TRUE(pty.waitForOutput("last key:q"));
  ASSERT_TRUE(quitWithCtrlC());
}

// A program whose views are drawn on black, on a terminal that answers the
// background query as the test tells it to.
class ConcurrentProgramOnABackground : public ConcurrentProgram {
 protected:
  // Set before the program starts, because a profile without colours would keep it from asking for
  // the background.
  ConcurrentProgramOnABackground() { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }
  ~ConcurrentProgramOnABackground() override { text::setDefaultColorProfile(profileBefore_); }

  void start(std::chrono::milliseconds backgroundTimeout) {
    model.update = quitOnCtrlC;
    run({.ground = {.background = text::Color::hex("#000000"), .foreground = text::Color::hex("#F2F2F7")},
         .backgroundTimeout = backgroundTimeout});
    ASSERT_TRUE(pty.waitForOutput(backgroundQuery()));
  }

  // Waits for the frame showing `last` drawn for the n-th time, and plays
  // everything written so far into a terminal of the pty's size.
  void waitForFrame(const std::string& last, std::size_t n = 1) {
    ASSERT_TRUE(pty.waitForOutput([&](const std::string& out) {
      std::size_t at = std::string::npos;
      // Each search starts one past the last hit, so the n-th occurrence is found; the end marker
      // after it makes sure that the frame is complete before it is replayed.
      for (std::size_t i = 0, from = 0; i < n; ++i, from = at + 1) {
        at = out.find("last " + last, from);
        if (at == std::string::npos) return false;
      }
      return out.find("\x1b[?2026l", at) != std::string::npos;
    }));
    screen_.emplace(80, 24);
    screen_->feed(pty.output());
  }

  const testing::Emulator& screen() const { return *screen_; }

 private:
  text::ColorProfile profileBefore_ = text::defaultColorProfile();
  std::optional<testing::Emulator> screen_;
};

TEST_F(ConcurrentProgramOnABackground, ALightAnswerPaintsEveryCellAndKeysAroundItStayKeys) {
  start(20s);
  pty.type("a\x1b]11;rgb:ffff/ffff/ffff\x1b\\b");
  ASSERT_TRUE(model.waitFor("key:b"));
  waitForFrame("key:b");
  // The size, a and b make three: the background answer between the keys is taken by the loop and
  // does not reach Update.
  EXPECT_EQ(screen().row(0), "seen 3");
  EXPECT_EQ(screen().unpainted(), std::vector<std::string>{});
  ASSERT_TRUE(quitWithCtrlC());
  EXPECT_EQ(model.seen(), (std::vector<std::string>{"size:80x24", "key:a", "key:b", "key:ctrl+c"}));
}

TEST_F(ConcurrentProgramOnABackground, ATerminalThatKeepsItsBackgroundToItselfIsNotWaitedFor) {
  // Only the device attributes come back; the first frame does not wait
  // for the deadline of an hour.
  start(std::chrono::hours(1));
  pty.type("\x1b[?1;2c");
  waitForFrame("size:80x24");
  EXPECT_EQ(screen().unpainted().size(), 80u * 24u);
  // A light answer that comes late repaints the whole screen.
  pty.type("\x1b]11;rgb:ff/ff/ff\x07");
  // The late answer redraws without a message, so the same last line is written a second time and
  // that second frame is awaited.
  waitForFrame("size:80x24", 2);
  EXPECT_EQ(screen().row(1), "last size:80x24");
  EXPECT_EQ(screen().unpainted(), std::vector<std::string>{});
  ASSERT_TRUE(quitWithCtrlC());
}

TEST_F(ConcurrentProgramOnABackground, ADarkAnswerLeavesTheTerminalsBackground) {
  start(std::chrono::hours(1));
  pty.type("\x1b]11;rgb:1c1c/1c1c/1e1e\x1b\\\x1b[?1;2c");
  waitForFrame("size:80x24");
  EXPECT_EQ(screen().unpainted().size(), 80u * 24u);
  ASSERT_TRUE(quitWithCtrlC());
}

// An environment variable set for the scope of a test, then put back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // The old value is copied, because getenv's pointer may not survive the setenv. An unset
    // variable leaves before_ empty, which tells it from one set to an empty text and lets the
    // destructor remove it again.
    if (const char* before = std::getenv(name)) before_ = before;
    ::setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    if (before_) {
      ::setenv(name_, before_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> before_;
};

TEST_F(ConcurrentProgramOnABackground, ALightBackgroundNamedByTheEnvironmentIsPaintedWithoutAnAnswer) {
  // Has to be set before start(), because the program reads its environment once, when it begins.
  // By convention the last number is the background, and 15 is bright white.
  ScopedEnvironment colors("COLORFGBG", "0;15");
  start(std::chrono::hours(1));
  pty.type("\x1b[?1;2c");
  waitForFrame("size:80x24");
  EXPECT_EQ(screen().unpainted(), std::vector<std::string>{});
  ASSERT_TRUE(quitWithCtrlC());
}

// A crash inside the loop still restores the terminal. The program runs in
// a child process that aborts in Update.
TEST(ProgramCrash, AbortRestoresTheTerminal) {
  Pty pty(80, 24);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    Recorder model;
    model.update = [](const Msg& msg) -> Cmd {
      // abort() raises a signal, not an exception, so the loop's catch cannot see it and the
      // ordinary restore in run() is not reached.
      if (std::any_cast<KeyMsg>(&msg)) std::abort();
      return Cmd();
    };
    (void)Program(model, {.input = pty.slave(), .output = pty.slave()}).Run();
    ::_exit(0);
  }
  ASSERT_TRUE(pty.waitForOutput("last size:80x24"));
  EXPECT_FALSE(pty.settings().c_lflag & ECHO);
  pty.type("x");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The signal must still be what ends the child: if Run returned, the child would leave through
  // _exit and this would fail.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_TRUE(pty.waitForOutput(restoreSequence()));
  EXPECT_TRUE(pty.settings().c_lflag & ECHO);
}

}  // namespace
}  // namespace ozmira::term
