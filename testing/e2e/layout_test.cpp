// The main screen of the real ozmira binary in tmux, attached to the test
// runtime: its bands at a wide and a narrow size, and a resize between them.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/tmux_client.h"
#include "runtime/harness.h"
#include "text/width.h"

namespace ozmira::e2e {
namespace {

using nlohmann::json;
using testruntime::TestRuntime;

std::vector<std::string> linesOf(const std::string& screen) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = screen.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(screen.substr(start, nl - start));
  if (start < screen.size()) lines.push_back(screen.substr(start));
  return lines;
}

// The column (in cells) where needle starts on the line, or -1.
int columnOf(const std::string& line, std::string_view needle) {
  const size_t at = line.find(needle);
  return at == std::string::npos ? -1 : text::stringWidth(line.substr(0, at));
}

class LayoutE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    json scenario{
        {"sessions",
         {{{"id", "s1"}, {"chain_id", "c1"}, {"cwd", "/w"}, {"title", "Fix the parser"}},
          {{"id", "s2"}, {"chain_id", "c2"}, {"cwd", "/elsewhere"}, {"title", "Write the release notes"}}}},
        {"chains",
         {{{"id", "c1"}, {"session_id", "s1"}, {"status", "done"}, {"depth", 1}, {"in_current_cwd", true}},
          {{"id", "c2"}, {"session_id", "s2"}, {"status", "open"}, {"depth", 1}}}}};
    auto started = TestRuntime::start(scenario);
    ASSERT_TRUE(started) << started.error();
    runtime = std::move(*started);
  }

  std::unique_ptr<TestRuntime> runtime;
};

TEST_F(LayoutE2E, AWideScreenShowsEveryBand) {
  auto tmux = clientOnRuntime(*runtime, 130, 40);
  ASSERT_TRUE(tmux);
  const std::string screen = *tmux->capture();
  const std::vector<std::string> lines = linesOf(screen);
  ASSERT_EQ(lines.size(), 40u) << screen;
  EXPECT_EQ(columnOf(lines[0], "◆ ozmira code  w"), 0) << screen;
  EXPECT_EQ(columnOf(lines[0], "○ idle"), 104) << screen;
  EXPECT_EQ(lines[1].find_first_not_of("─"), std::string::npos) << screen;
  EXPECT_EQ(text::stringWidth(lines[1]), 130);
  // The sidebar with the runtime's sessions, its rule, and the timeline frame.
  EXPECT_EQ(columnOf(lines[2], "CONVERSATIONS"), 2) << screen;
  EXPECT_EQ(columnOf(lines[2], "│╭─ Activity"), 26) << screen;
  EXPECT_EQ(columnOf(lines[4], "＋  New session"), 0) << screen;
  EXPECT_EQ(columnOf(lines[7], "● Fix the parser"), 1) << screen;
  EXPECT_EQ(columnOf(lines[8], "Write the release notes"), 3) << screen;
  EXPECT_EQ(columnOf(lines[14], "◇"), 77) << screen;
  EXPECT_EQ(columnOf(lines[33], "│╰─"), 26) << screen;
  EXPECT_EQ(columnOf(lines[33], "╯"), 129) << screen;
  // The composer under the frame, not under the sidebar, and the footer.
  EXPECT_EQ(columnOf(lines[34], "╭─ Message"), 27) << screen;
  EXPECT_EQ(columnOf(lines[35], "│ Ask Ozmira to inspect"), 27) << screen;
  EXPECT_EQ(columnOf(lines[38], "╰─"), 27) << screen;
  EXPECT_EQ(columnOf(lines[39], "New session · first message creates a child chain"), 2) << screen;
  EXPECT_EQ(columnOf(lines[39], "type to start new"), 111) << screen;
}

TEST_F(LayoutE2E, At87ColumnsTheSidebarIsGone) {
  auto tmux = clientOnRuntime(*runtime, 87, 40);
  ASSERT_TRUE(tmux);
  const std::string screen = *tmux->capture();
  const std::vector<std::string> lines = linesOf(screen);
  ASSERT_EQ(lines.size(), 40u) << screen;
  EXPECT_FALSE(shows(screen, "CONVERSATIONS")) << screen;
  EXPECT_FALSE(shows(screen, "Fix the parser")) << screen;
  EXPECT_EQ(columnOf(lines[2], "╭─ Activity"), 0) << screen;
  EXPECT_EQ(columnOf(lines[2], "ready ─╮"), 79) << screen;
  EXPECT_EQ(columnOf(lines[34], "╭─ Message"), 0) << screen;
  EXPECT_EQ(columnOf(lines[39], "New session · first message creates a ch..."), 2) << screen;
}

// After each resize the screen is exactly what a client started at that
// size shows: nothing of the other layout is left behind.
TEST_F(LayoutE2E, AResizeRedrawsCleanly) {
  auto wide = clientOnRuntime(*runtime, 130, 40);
  auto narrow = clientOnRuntime(*runtime, 87, 40);
  ASSERT_TRUE(wide && narrow);
  const std::string wideScreen = *wide->capture();
  const std::string narrowScreen = *narrow->capture();

  ASSERT_TRUE(wide->resize(87, 40));
  auto shrunk = wide->waitFor([&](const std::string& screen) { return screen == narrowScreen; });
  EXPECT_TRUE(shrunk) << shrunk.error().message() << "\nwanted:\n" << narrowScreen;

  ASSERT_TRUE(wide->resize(130, 40));
  auto grown = wide->waitFor([&](const std::string& screen) { return screen == wideScreen; });
  EXPECT_TRUE(grown) << grown.error().message() << "\nwanted:\n" << wideScreen;

  ASSERT_TRUE(wide->resize(130, 24));
  auto lower = wide->waitFor([&](const std::string& screen) {
    const std::vector<std::string> lines = linesOf(screen);
    return lines.size() == 24 && columnOf(lines[23], "New session") == 2 && columnOf(lines[17], "│╰─") == 26;
  });
  EXPECT_TRUE(lower) << lower.error().message();
}

}  // namespace
}  // namespace ozmira::e2e
