// The toolkit end to end: the example program in a real terminal (tmux),
// driven by keys, pastes, mouse reports and signals.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/files.h"
#include "tmux/tmux_session.h"

namespace ozmira::termexample {
namespace {

using namespace std::chrono_literals;
using testtmux::Session;

// The program runs under a shell that afterwards records the terminal
// settings, shows the exit status and stays, so a test can see the terminal
// as the program left it. No core files.
std::vector<std::string> wrapped() {
  return {"/bin/sh", "-c",
          "ulimit -c 0; \"$0\"; status=$?; stty -a > \"$HOME/stty\"; "
          "echo \"exit status $status\"; exec sleep 600",
          TERM_EXAMPLE_PROGRAM};
}

bool hasWord(const std::string& text, std::string_view word) {
  std::istringstream words(text);
  for (std::string w; words >> w;) {
    if (w == word) return true;
  }
  return false;
}

class TermExample : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = Session::start({.command = wrapped(), .width = 80, .height = 24, .env = environment()});
    ASSERT_TRUE(started) << started.error().message();
    session = std::move(*started);
    auto ready = session->waitForText("size 80x24");
    ASSERT_TRUE(ready) << ready.error().message();
  }

  // Variables for the program.
  virtual std::vector<std::string> environment() const { return {}; }

  std::string waitFor(std::string_view text) {
    auto screen = session->waitForText(text);
    EXPECT_TRUE(screen) << screen.error().message();
    return screen ? *screen : std::string();
  }

  // The example program itself, below the wrapping shell.
  pid_t programPid() {
    auto shell = session->panePid();
    EXPECT_TRUE(shell);
    if (!shell) return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto children = testtmux::childrenOf(*shell);
      if (!children.empty()) return children.front();
      std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "no program under the shell";
    return -1;
  }

  // Waits for the program to end; the screen then.
  std::string waitForExit(int status) { return waitFor("exit status " + std::to_string(status) + "\n"); }

  // After the program ended: the terminal is back as it was.
  void expectRestored() {
    auto alternate = session->format("#{alternate_on}");
    ASSERT_TRUE(alternate);
    EXPECT_EQ(*alternate, "0");
    EXPECT_EQ(*session->format("#{cursor_flag}"), "1");
    EXPECT_EQ(*session->format("#{mouse_button_flag}"), "0");
    EXPECT_EQ(*session->format("#{mouse_sgr_flag}"), "0");
    EXPECT_EQ(*session->format("#{wrap_flag}"), "1");
    auto stty = base::readFile(session->dir() + "/stty");
    ASSERT_TRUE(stty) << stty.error().message();
    for (const char* flag : {"echo", "icanon", "isig", "icrnl", "opost"}) {
      EXPECT_TRUE(hasWord(*stty, flag)) << flag << " in\n" << *stty;
    }
  }

  std::unique_ptr<Session> session;
};

TEST_F(TermExample, RunsOnTheAlternateScreenWithMouseAndPaste) {
  EXPECT_EQ(*session->format("#{alternate_on}"), "1");
  EXPECT_EQ(*session->format("#{cursor_flag}"), "0");
  EXPECT_EQ(*session->format("#{mouse_button_flag}"), "1");
  EXPECT_EQ(*session->format("#{mouse_sgr_flag}"), "1");
  EXPECT_EQ(*session->format("#{wrap_flag}"), "0");
}

TEST_F(TermExample, TypedKeysReachUpdate) {
  ASSERT_TRUE(session->sendText("hi"));
  waitFor("> hi");
  struct Case {
    std::string tmuxKey;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"Enter", "enter"},     {"Tab", "tab"},          {"BTab", "shift+tab"},
      {"Up", "up"},           {"M-Up", "alt+up"},      {"C-Up", "ctrl+up"},
      {"PPage", "pgup"},      {"NPage", "pgdown"},     {"C-Home", "ctrl+home"},
      {"C-End", "ctrl+end"},  {"C-f", "ctrl+f"},       {"C-j", "ctrl+j"},
      {"M-x", "alt+x"},       {"BSpace", "backspace"}, {"Escape", "esc"},
      {"DC", "delete"},       {"Home", "home"},        {"F5", "f5"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(session->sendKeys({c.tmuxKey}));
    waitFor("key: " + c.name + "\n");
  }
}

TEST_F(TermExample, BracketedPasteArrivesAsOneKey) {
  ASSERT_TRUE(session->paste("two\nlines \x1b[A with an escape"));
  const std::string screen = waitFor("paste: [two⏎lines");
  EXPECT_NE(screen.find("paste: [two⏎lines [A with an escape]"), std::string::npos) << screen;
  EXPECT_NE(screen.find("keys: 1\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("key: none"), std::string::npos) << screen;  // no key besides the paste
}

TEST_F(TermExample, MouseClickReachesUpdate) {
  ASSERT_TRUE(session->sendBytes("\x1b[<0;11;6M"));
  waitFor("mouse: press left at 10,5");
  ASSERT_TRUE(session->sendBytes("\x1b[<0;11;6m"));
  waitFor("mouse: release left at 10,5");
  ASSERT_TRUE(session->sendBytes("\x1b[<65;3;4M"));
  waitFor("mouse: press wheel down at 2,3");
}

TEST_F(TermExample, CtrlCQuitsAndRestoresTheTerminal) {
  ASSERT_TRUE(session->sendKeys({"C-c"}));
  waitForExit(0);
  expectRestored();
}

TEST_F(TermExample, InterruptSignalEndsWithTheInterruptError) {
  const pid_t program = programPid();
  ASSERT_GT(program, 0);
  ASSERT_EQ(::kill(program, SIGINT), 0);
  const std::string screen = waitForExit(1);
  EXPECT_NE(screen.find("term_example: program was killed: program was interrupted"), std::string::npos)
      << screen;
  expectRestored();
}

TEST_F(TermExample, TerminationSignalEndsNormally) {
  const pid_t program = programPid();
  ASSERT_GT(program, 0);
  ASSERT_EQ(::kill(program, SIGTERM), 0);
  waitForExit(0);
  expectRestored();
}

TEST_F(TermExample, PanicEndsWithThePanicError) {
  ASSERT_TRUE(session->sendKeys({"C-x"}));
  const std::string screen = waitForExit(1);
  EXPECT_NE(screen.find("term_example: program was killed: program experienced a panic"),
            std::string::npos)
      << screen;
  expectRestored();
}

TEST_F(TermExample, CrashRestoresTheTerminal) {
  ASSERT_TRUE(session->sendKeys({"C-\\"}));
  waitForExit(128 + SIGABRT);
  expectRestored();
}

// A stack overflow on the loop's thread (in Update) or on a command's.
struct Overflow {
  const char* key;
  const char* where;
};

void PrintTo(const Overflow& overflow, std::ostream* out) { *out << overflow.where; }

class StackOverflow : public TermExample, public ::testing::WithParamInterface<Overflow> {
 protected:
  // Without the sanitizers' alternate stacks and fault handler: the crash
  // handler runs on the program's own alternate stack, and the fault ends
  // the process as it does in a build without them.
  std::vector<std::string> environment() const override {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":use_sigaltstack=0:handle_segv=0"};
  }
};

TEST_P(StackOverflow, RestoresTheTerminal) {
  ASSERT_TRUE(session->sendKeys({GetParam().key}));
  waitForExit(128 + SIGSEGV);
  expectRestored();
}

INSTANTIATE_TEST_SUITE_P(Threads, StackOverflow,
                         ::testing::Values(Overflow{"C-o", "InUpdate"}, Overflow{"C-g", "InACommand"}),
                         [](const auto& info) { return std::string(info.param.where); });

TEST_F(TermExample, ResizeRedrawsCleanly) {
  ASSERT_TRUE(session->sendText("some text"));
  waitFor("> some text");
  ASSERT_TRUE(session->resize(50, 12));
  const std::string screen = waitFor("size 50x12");
  EXPECT_EQ(screen,
            "term example · 日本語\n"
            "size 50x12\n"
            "key: t\n"
            "keys: 9\n"
            "paste: none\n"
            "mouse: none\n"
            "> some text\n"
            "\n\n\n\n\n");
}

// CPU seconds the process has used, from /proc.
double cpuSeconds(pid_t pid) {
  auto stat = base::readFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return -1;
  // Fields after the command name (which may hold blanks) start after ')'.
  std::istringstream fields(stat->substr(stat->rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

TEST_F(TermExample, AnIdleProgramUsesNoCpu) {
  const pid_t program = programPid();
  ASSERT_GT(program, 0);
  const double before = cpuSeconds(program);
  std::this_thread::sleep_for(3s);
  const double used = cpuSeconds(program) - before;
  // A busy loop would use about 3 s; blinking the cursor uses next to nothing.
  EXPECT_LT(used, 0.3);
}

}  // namespace
}  // namespace ozmira::termexample
