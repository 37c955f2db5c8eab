// The start-up messages of the real ozmira binary in tmux: what the runtime
// says in them is shown, never obeyed by the terminal.
#include <gtest/gtest.h>

#include <string>

#include "runtime/harness.h"
#include "tmux/tmux_session.h"

namespace ozmira::e2e {
namespace {

using nlohmann::json;
using testruntime::TestRuntime;
using testtmux::Session;

TEST(StartupMessageE2E, AHandshakeErrorCannotDriveTheTerminal) {
  // Sets the window title, clears the screen, writes the clipboard and turns
  // the text red.
  const std::string message = "\x1b]0;owned\a\x1b[2J\x1b]52;c;aGk\a\x1b[31mred";
  auto runtime = TestRuntime::start({{"methods", {{"hello", {{"error", {{"code", "refused"}, {"message", message}}}}}}}});
  ASSERT_TRUE(runtime) << runtime.error();
  auto session = Session::start(
      {.command = {"/bin/sh", "-c", "echo before; \"$0\" \"$@\"; echo \"exit status $?\"; exec cat", OZMIRA_BINARY,
                   "--socket", (*runtime)->socketPath(), "--no-start"},
       .width = 100,
       .height = 30,
       .env = {}});
  ASSERT_TRUE(session) << session.error().message();
  auto screen = (*session)->waitForText("exit status 1\n");
  ASSERT_TRUE(screen) << screen.error().message();

  EXPECT_EQ(screen->substr(0, screen->find("exit status")),
            "before\n"
            R"(ozmira: plugin handshake: \x1b]0;owned\a\x1b[2J\x1b]52;c;aGk\a\x1b[31mred)"
            "\n");
  EXPECT_NE(*(*session)->format("#{pane_title}"), "owned");
  auto coloured = (*session)->capture(true);
  ASSERT_TRUE(coloured) << coloured.error().message();
  EXPECT_EQ(coloured->find("\x1b[31m"), std::string::npos) << *coloured;
}

}  // namespace
}  // namespace ozmira::e2e
