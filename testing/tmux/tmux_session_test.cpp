/*
 * Runs small shell scripts in real tmux sessions and checks what Session reports about them. Each
 * test starts its own session and waits for text the script prints before going on, so that no
 * step races the script's start. The scripts finish in cat, a long sleep or a loop, which keeps
 * the program alive while the test works with it.
 */
#include "tmux/tmux_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace ozmira::testtmux {
namespace {

TEST(TmuxSession, RunsTheCommandInItsOwnFolder) {
  auto session = Session::start({.command = {"/bin/sh", "-c", "pwd; echo \"home=$HOME\"; cat"},
                                 .width = 60,
                                 .height = 10,
                                 .env = {}});
  ASSERT_TRUE(session) << session.error().message();
  // A copy, because the string inside the session is gone after the reset below.
  const std::string dir = (*session)->dir();
  // This line is printed after the output of pwd, so once it shows, the first row is complete too.
  auto screen = (*session)->waitForText("home=" + dir);
  ASSERT_TRUE(screen) << screen.error().message();
  EXPECT_TRUE(screen->starts_with(dir + "\n")) << *screen;
  EXPECT_EQ(*(*session)->format("#{pane_width}x#{pane_height}"), "60x10");
  ASSERT_TRUE((*session)->sendText("typed text"));
  ASSERT_TRUE((*session)->sendKeys({"Enter"}));
  EXPECT_TRUE((*session)->waitForText("typed text\ntyped text"));  // the echo and cat's copy
  // Destroys the session right here, so the folder must be gone by the next line.
  session->reset();
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(TmuxSession, PassesTheEnvironment) {
  auto session = Session::start({.command = {"/bin/sh", "-c", "echo \"[$GREETING]\"; echo \"[$PATH]\"; exec cat"},
                                 .width = 40,
                                 .height = 5,
                                 .env = {"GREETING=hello there", "PATH=/ozmira-first:/usr/bin:/bin"}});
  ASSERT_TRUE(session) << session.error().message();
  // One needle for two rows; both fit in the 40 columns, so neither wraps.
  auto screen = (*session)->waitForText("[hello there]\n[/ozmira-first:/usr/bin:/bin]");
  EXPECT_TRUE(screen) << screen.error().message();
}

TEST(TmuxSession, WaitingGivesUpWithTheLastScreen) {
  auto session = Session::start({.command = {"/bin/sh", "-c", "echo shown; exec sleep 60"},
                                 .width = 40, .height = 5, .env = {}});
  ASSERT_TRUE(session) << session.error().message();
  ASSERT_TRUE((*session)->waitForText("shown"));
  // Text that never appears, with a short timeout in place of the default 20 seconds.
  auto missing = (*session)->waitForText("never", std::chrono::milliseconds(200));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message().find("shown"), std::string::npos);
  auto shell = (*session)->panePid();
  ASSERT_TRUE(shell);
  EXPECT_GT(*shell, 0);
}

TEST(TmuxSession, AProgramsClipboardWriteShowsAsAPasteBuffer) {
  // The clipboard write comes before "done" in the output, and tmux handles output in order, so
  // the buffer exists once "done" is on screen.
  auto session = Session::start({.command = {"/bin/sh", "-c", "printf '\\033]52;c;Y29waWVk\\007done'; exec cat"},
                                 .width = 40, .height = 5, .env = {}});
  ASSERT_TRUE(session) << session.error().message();
  ASSERT_TRUE((*session)->waitForText("done"));
  auto buffers = (*session)->pasteBuffers();
  ASSERT_TRUE(buffers) << buffers.error().message();
  EXPECT_EQ(*buffers, std::vector<std::string>{"copied"});
}

TEST(TmuxSession, ClosingThePaneHangsUpItsProgram) {
  // The shell runs its trap only between commands, so the short sleeps let it react within about
  // 0.1 seconds. The relative path hangup lands in the session's folder.
  auto session = Session::start({.command = {"/bin/sh", "-c",
                                             "trap 'echo hung up > hangup; exit' HUP; echo ready; "
                                             "while :; do sleep 0.1; done"},
                                 .width = 40, .height = 5, .env = {}});
  ASSERT_TRUE(session) << session.error().message();
  ASSERT_TRUE((*session)->waitForText("ready"));
  const std::string mark = (*session)->dir() + "/hangup";
  ASSERT_TRUE((*session)->closePane());
  // The pane is gone, so the file is polled instead of the screen, for 400 times 50ms, about 20
  // seconds, at most.
  for (int i = 0; i < 400 && !std::filesystem::exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(std::filesystem::exists(mark));
}

}  // namespace
}  // namespace ozmira::testtmux
