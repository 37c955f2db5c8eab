// The activity panel and the copy targets in the real ozmira binary in tmux,
// against the test runtime, with a real X clipboard (Xvfb) for xclip: Ctrl+F
// opens the panel ready for a search, "/" filters, Enter opens the details,
// "c" copies them, and Ctrl+Y and "/copy code" copy the latest reply and its
// code block from the main screen. Every copy is read back from the
// clipboard.
#include <memory>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "desktop/desktop_servers.h"
#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using nlohmann::json;

const std::string kActivityReply = "The lexer keeps positions now.\n\n```go\npos := start\nskip()\n```\n\nTests pass.";

// A read's output longer than the three lines of a folded detail pane.
std::string readOutput() {
  std::string out = "package lexer";
  for (int i = 0; i < 100; ++i) out += fmt::format("\nline-{:03}", i);
  return out;
}

class ActivityE2E : public TmuxClientTest {
 protected:
  void SetUp() override {
    auto x = testdesktop::XServer::start();
    ASSERT_TRUE(x) << x.error().message();
    x_ = std::move(*x);
    json thinking = {{"node_type", "thinking"}, {"content", {{"text", "Read the lexer before changing it."}}}};
    json read = {{"node_type", "tool_call"},
                 {"content", {{"tool_name", "read_file"}, {"call_id", "r1"}, {"args", {{"path", "/w/lexer.go"}}}}}};
    json readResult = {{"node_type", "tool_result"},
                       {"content", {{"tool_name", "read_file"}, {"call_id", "r1"}, {"output", readOutput()}}}};
    json reply = {{"node_type", "transmission"}, {"content", {{"text", kActivityReply}}}};
    // Only X11 is offered, so the client copies with xclip.
    const json steps = json::array(
        {turnStep(50, thinking), turnStep(50, read), turnStep(50, readResult), turnStep(50, reply)});
    start({{"agent_turn", agentTurn("c-act", steps)}},
          {"DISPLAY=" + x_->display(), "WAYLAND_DISPLAY="});
    send("fix the lexer");
    expectScreen("Tests pass.");
  }

  std::string clipboard() { return xClipboard(x_->display()); }

  std::unique_ptr<testdesktop::XServer> x_;
};

TEST_F(ActivityE2E, CtrlFSearchesExpandsAndCopiesARow) {
  press({"C-f"});
  expectScreen("Grouped thinking, tools, results, and conversation events");
  expectScreen("Ozmira response");
  // The search has the focus: typing filters the rows.
  ASSERT_TRUE(tmux->sendText("lexer.go"));
  expectScreen("⌕  lexer.go");
  auto filtered = tmux->waitFor([](const std::string& screen) {
    return shows(screen, "read_file") && !shows(screen, "Ozmira response") && !shows(screen, "User message");
  });
  ASSERT_TRUE(filtered) << filtered.error().message();
  // The folded details show their first three lines only.
  expectScreen("Arguments {\"path\":\"/w/lexer.go\"} Result package lexer line-000");
  EXPECT_FALSE(shows(*tmux->capture(), "line-060"));
  // Enter leaves the search, a second Enter opens the row's details to the
  // panel's height.
  press({"Enter"});
  press({"Enter"});
  expectScreen("line-060");
  press({"c"});
  expectScreen("Copied read_file · xclip");
  EXPECT_EQ(clipboard(), "Arguments\n{\"path\":\"/w/lexer.go\"}\n\nResult\n" + readOutput());
  // "/" focuses the search again; Escape leaves it, a second closes the panel.
  press({"/"});
  press({"Escape"});
  press({"Escape"});
  auto closed = tmux->waitFor([](const std::string& screen) { return !shows(screen, "DETAIL"); });
  EXPECT_TRUE(closed) << closed.error().message();
}

TEST_F(ActivityE2E, CtrlYCopiesTheLatestReplyAndCopyCodeItsCodeBlock) {
  press({"C-y"});
  expectScreen("Copied latest response · xclip");
  EXPECT_EQ(clipboard(), kActivityReply);
  send("/copy code");
  expectScreen("Copied latest code block · xclip");
  EXPECT_EQ(clipboard(), "pos := start\nskip()");
}

}  // namespace
}  // namespace ozmira::e2e
