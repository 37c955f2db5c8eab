// The project-context panel in the real ozmira binary in tmux, against the
// test runtime: it shows the workspace and its rule files, refreshes with
// "r", selects a file with a click, and reports a failed refresh. The
// panel covers the status line: it is read on the main screen once the
// panel is closed.
#include <string>

#include <gtest/gtest.h>

#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using nlohmann::json;

using ContextE2E = TmuxClientTest;

json context() {
  return {{"cwd", "/w"},
          {"project_root", "/w"},
          {"instruction_files",
           {{{"path", "/w/AGENTS.md"}, {"size_bytes", 2048}, {"included_bytes", 2048}},
            {{"path", "/w/sub/CLAUDE.md"}, {"size_bytes", 9000}, {"included_bytes", 4096}, {"truncated", true}}}},
          {"instruction_bytes", 6144},
          {"instruction_fingerprint", "f00dfeed99"}};
}

TEST_F(ContextE2E, ShowsTheWorkspaceAndItsFilesAndRefreshes) {
  start({{"methods", {{"workspace.context", {{"result", context()}}}}}});
  send("/context");
  expectScreen("/w/sub/CLAUDE.md");
  expectScreen("Current rules 2 files · 6.0KB · fingerprint f00dfeed99");
  expectScreen("4.0KB / 8.8KB  truncated");
  expectScreen("Next session  ·  first message captures the current rules");
  expectScreen("enter / esc close   1/2");
  auto first = requests("workspace.context");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["params"], (json{{"cwd", "/w"}}));
  press({"r"});
  auto refreshed = tmux->waitFor([&](const std::string&) { return requests("workspace.context").size() == 2; });
  ASSERT_TRUE(refreshed) << refreshed.error().message();
  // The 112 x 30 rectangle's body is a line taller than its area: the frame
  // is drawn from row 4, its file rows from screen row 15 (16 in SGR).
  ASSERT_TRUE(tmux->sendBytes("\x1b[<0;40;17M\x1b[<0;40;17m"));
  expectScreen("enter / esc close   2/2");
  press({"Escape"});
  expectScreen("Project context refreshed");
}

TEST_F(ContextE2E, AFailedRefreshShowsItsPrefixAndMessage) {
  start({{"hello", {{"version", 1}, {"plugin_id", "ozmira-code"}, {"workspace_context", context()}}},
         {"methods", {{"workspace.context", {{"error", {{"code", "io"}, {"message", "rules unreadable"}}}}}}}});
  send("/rules");
  // The hello snapshot stays on show.
  expectScreen("/w/AGENTS.md");
  press({"Escape"});
  expectScreen("Project context refresh failed: rules unreadable");
}

}  // namespace
}  // namespace ozmira::e2e
