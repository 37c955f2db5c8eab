// scripts/demo as a new user runs it, in tmux, with the programs of this
// build: a message of every turn kind, every panel opened and used once, and
// the demo's ends (a shutdown, Ctrl+C, a closed terminal, SIGTERM), after
// each of which nothing of the demo is left: no folder, no file in the
// temporary folder it was given, no process.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "base/context.h"
#include "base/process.h"
#include "desktop/desktop_servers.h"
#include "e2e/e2e_support.h"
#include "e2e/tmux_client.h"
#include "tmux/tmux_session.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;

// What must never show: the runtime not knowing a method, or an action's
// failure ("... failed: reason") in the status line or a panel.
const std::vector<std::string> kFailures = {"unknown method", "failed:", "Failed:"};

// Polls a state that is not on the screen (a folder, a process) until it
// holds or the limit passes.
bool eventually(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The status line of the main screen.
std::string lastLine(const std::string& screen) {
  std::string trimmed = screen.substr(0, screen.find_last_not_of("\n ") + 1);
  return trimmed.substr(trimmed.rfind('\n') + 1);
}

// The sessions panel's position, "2/5"; empty where the panel is not open.
std::string sessionsPosition(const std::string& screen) {
  constexpr std::string_view keys = "enter attach   esc close";
  const size_t at = screen.find(keys);
  if (at == std::string::npos) return "";
  const size_t start = screen.find_first_not_of(' ', at + keys.size());
  return start == std::string::npos ? "" : screen.substr(start, screen.find(' ', start) - start);
}

// A 1 × 1 PNG image.
constexpr std::string_view kPNG{
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x00\x05\x00\x01\xff"
    "\x89\x99\x3d\x1d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70};

// Puts the image on the X clipboard of display, as a copy in an image
// viewer does; xclip keeps offering it until the display ends.
void copyImage(const std::string& display) {
  const auto ctx = base::Context::background().withTimeout(10s);
  auto ran = base::runFeeding(ctx, {"xclip", "-display", display, "-selection", "clipboard", "-t", "image/png"}, kPNG);
  ASSERT_TRUE(ran) << ran.error().message();
  ASSERT_TRUE(ran->success()) << ran->text();
}

// The shell's helpers (keys, clicks, screens) on the client scripts/demo
// starts; the demo's runtime has no request log, so only the screen tells.
class DemoScriptE2E : public TmuxClientTest {
 protected:
  // Runs scripts/demo on this build's programs under a shell that prints
  // its exit status, and waits for the client's first frame.
  void startDemo(std::vector<std::string> env = {}, int height = 40) {
    env.push_back(std::string("OZMIRA_DEMO_BUILD=") + OZMIRA_BUILD_DIR);
    env.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
    env.push_back("COLORTERM=truecolor");
    auto session = testtmux::Session::start(
        {.command = {"/bin/sh", "-c", "\"$0\"; echo \"exit status $?\"; exec cat",
                     std::string(OZMIRA_SOURCE_DIR) + "/scripts/demo"},
         .width = 130,
         .height = height,
         .env = std::move(env)});
    ASSERT_TRUE(session) << session.error().message();
    tmux = std::move(*session);
    expectClean(kNewSession);
    for (const auto& entry : std::filesystem::directory_iterator(tmux->dir())) {
      if (entry.path().filename().string().starts_with("ozmira-demo-")) home = entry.path();
    }
    ASSERT_FALSE(home.empty()) << "no demo folder in " << tmux->dir();
    project = home + "/projects/greeter";
    processes.clear();
    for (const auto& entry : readJsonLines(home + "/.ozmira/logs/ozmira-code-daemon.log")) {
      if (entry.contains("launch")) processes.push_back(entry["launch"]["pid"].get<pid_t>());
    }
    ASSERT_EQ(processes.size(), 1u) << "the client launched no runtime";
    auto shell = tmux->panePid();
    ASSERT_TRUE(shell) << shell.error().message();
    for (pid_t script : testtmux::childrenOf(*shell)) {
      scriptPid = script;
      for (pid_t child : testtmux::childrenOf(script)) processes.push_back(child);  // the client, the registry
    }
    ASSERT_EQ(processes.size(), 3u);
  }

  // The screen once it shows text, with no failure on it.
  std::string expectClean(std::string_view text) {
    auto screen = tmux->waitForText(text);
    EXPECT_TRUE(screen) << screen.error().message();
    if (!screen) return "";
    for (const auto& failure : kFailures) EXPECT_FALSE(shows(*screen, failure)) << *screen;
    return *screen;
  }
  // The main screen's status line once it shows text.
  void expectStatus(const std::string& text) {
    auto screen = tmux->waitFor([&](const std::string& s) { return shows(lastLine(s), text); });
    ASSERT_TRUE(screen) << "status " << text << ": " << screen.error().message();
    EXPECT_FALSE(shows(lastLine(*screen), " failed")) << *screen;
  }

  // Closes the open panel and waits for the main screen, so that what is
  // typed next reaches the composer.
  void backToMain() {
    press({"Escape"});
    expectClean("─ Message ─");
  }

  // Opens every conversation the sessions panel offers, each from the
  // panel opened afresh; the panel offers `expected` of them.
  void openEveryConversation(int expected) {
    for (int row = 0;; ++row) {
      press({"C-r"});
      expectClean("Current project sessions are shown first");
      auto opened = tmux->waitFor([](const std::string& s) { return sessionsPosition(s).starts_with("1/"); });
      ASSERT_TRUE(opened) << opened.error().message();
      const int count = std::stoi(sessionsPosition(*opened).substr(2));
      if (row == 0) {
        EXPECT_EQ(count, expected) << *opened;
      }
      if (row == count) {
        backToMain();
        return;
      }
      for (int down = 0; down < row; ++down) press({"Down"});
      const std::string position = fmt::format("{}/{}", row + 1, count);
      auto chosen = tmux->waitFor([&](const std::string& s) { return sessionsPosition(s) == position; });
      ASSERT_TRUE(chosen) << chosen.error().message();
      press({"Enter"});
      // A resumed conversation closes the panel; a failure shows in it.
      auto resumed = tmux->waitFor(
          [](const std::string& s) { return shows(lastLine(s), "Resumed · ") || shows(s, "Resume failed"); });
      ASSERT_TRUE(resumed) << resumed.error().message();
      ASSERT_FALSE(shows(*resumed, "Resume failed")) << "row " << position << ":\n" << *chosen << *resumed;
    }
  }

  // What the folder the demo was given as its TMPDIR holds besides tmux's
  // own socket and configuration.
  std::vector<std::string> leftInTemporaryFolder() {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tmux->dir())) {
      const std::string name = entry.path().filename().string();
      if (name != "tmux.sock" && name != "tmux.conf") left.push_back(name);
    }
    return left;
  }

  // Nothing of the demo is left once it has ended.
  void expectNothingLeft() {
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(home); })) << home << " is left";
    EXPECT_TRUE(eventually([&] { return leftInTemporaryFolder().empty(); }))
        << fmt::format("{}", fmt::join(leftInTemporaryFolder(), ", ")) << " left in " << tmux->dir();
    for (pid_t pid : processes) EXPECT_TRUE(eventually([&] { return !processRunning(pid); })) << pid << " runs";
  }

  std::string home;     // the demo's temporary home
  std::string project;  // the project folder the client works in
  pid_t scriptPid = -1;
  std::vector<pid_t> processes;  // the runtime, the client and the registry
};

TEST_F(DemoScriptE2E, EveryKindOfTurnPlaysInTheProjectFolder) {
  // Tall enough for two turns at once.
  startDemo({}, 72);
  EXPECT_TRUE(std::filesystem::exists(project + "/src/greeting.cpp"));

  send("what does the program do?");
  expectStatus("Attached · c-demo");
  expectClean("✓  READ   src/main.cpp   ▸ result");
  expectClean("it exits with status 0.");
  press({"C-o"});
  expectClean("✓  READ   src/main.cpp   ▾ result");
  // Every turn's tools are its own: the next read arrives folded.
  send("show it once more");
  auto twoReads = tmux->waitFor([](const std::string& s) {
    return shows(s, "READ   src/main.cpp   ▾ result") && shows(s, "READ   src/main.cpp   ▸ result");
  });
  ASSERT_TRUE(twoReads) << twoReads.error().message();

  send("please edit the greeting");
  const std::string edit = "✓  EDIT   src/greeting.cpp  L7  -1 +1   ▸ result";
  expectClean("Fixed: greetingFor(\"Ada\") now gives Hello, Ada");
  click(60, rowOf(edit));
  expectClean("EDIT   src/greeting.cpp  L7  -1 +1   ▾ result");
  expectClean("│ +return \"Hello, \" + name;");

  send("write some notes");
  expectClean("✓  WRITE   docs/NOTES.md   ▸ result");
  expectClean("Created docs/NOTES.md");

  send("run the program");
  expectClean("✓  TERMINAL   make greeter && ./greeter Ada   ▸ result");
  expectClean("It builds and prints Hello Ada.");

  send("read the missing file");
  expectClean("!  READ   src/missing.cpp   ▸ failed");
  expectClean("There is no src/missing.cpp in this project.");

  send("compare them in a table");
  expectClean("Greetings, today and after the fix");
  const std::string table = expectClean("Grace Hopper");
  EXPECT_TRUE(shows(table, "│ today")) << table;
  EXPECT_FALSE(shows(table, "|---")) << table;  // drawn as a table, not as its source
  auto code = tmux->waitFor([](const std::string& s) { return shows(text::decodeCells(s).text(), "nobody named"); },
                            20s, true);
  ASSERT_TRUE(code) << code.error().message();
  // Highlighted: a keyword purple, a comment dim.
  EXPECT_EQ(cellOf(*code, "return \"Hello, world\";").foreground, text::SgrColor::hex("#BF5AF2"));
  EXPECT_EQ(cellOf(*code, "// nobody named").foreground, text::SgrColor::hex("#636366"));

  // A slow command, stopped with Esc twice.
  send("a slow soak run");
  expectClean("TERMINAL   make soak   ▸ running");
  press({"Escape"});
  expectStatus("Press Esc again to stop this chain");
  press({"Escape"});
  expectStatus("Stopped 1 chain(s) · next message resumes");
  expectClean("!  TERMINAL   make soak   ▸ failed");
  expectClean("Stopped before the soak run finished.");
}

TEST_F(DemoScriptE2E, EveryPanelAnswersAndActsUntilTheRuntimeShutsDown) {
  auto x = testdesktop::XServer::start();
  ASSERT_TRUE(x) << x.error().message();
  startDemo({"DISPLAY=" + (*x)->display(), "WAYLAND_DISPLAY="});

  // The first screen opens a recent session: the guide, which lists the
  // words that pick each turn.
  expectClean("enter open");
  press({"Down"});
  expectClean("preview · Welcome to the demo");
  press({"Enter"});
  expectStatus("Resumed · c-guide");
  expectClean("slow, long, soak");

  // Sessions of this project and of another one; one of the other is resumed.
  press({"C-r"});
  expectClean("Welcome to the demo  ·  current project");
  expectClean("Retry declined invoices");
  EXPECT_FALSE(shows(expectClean("Retry declined invoices"), "Retry declined invoices  ·  current project"));
  press({"Down", "Down", "Down"});
  press({"Enter"});
  expectStatus("Resumed · c-billin");
  expectClean("a declined invoice is retried after 1, 5 and 30 minutes");

  // A model assigned to the thinking purpose moves the header's model.
  send("/model");
  expectClean("Plans the work, writes the code and calls the tools");
  expectClean("✓ Demo Large");
  press({"Down"});
  expectClean("highlight Demo Small");
  press({"Enter"});
  expectClean("✓ Demo Small");
  backToMain();
  expectStatus("Thinking · Demo Lab / Demo Small");
  expectClean("Thinking  ›  Demo Lab  ›  Demo Small");

  // A provider synced from upstream gains a model.
  press({"C-p"});
  expectClean("Models     2");
  press({"s"});
  expectClean("Models     3");
  backToMain();
  expectStatus("Models synced · 3 available");

  // A setting saved, then the API token regenerated and copied.
  press({"C-g"});
  expectClean("Turn limit per message  max_turns");
  press({"Enter"});
  expectClean("EDITING · type the new value");
  press({"BSpace", "BSpace"});
  ASSERT_TRUE(tmux->sendText("60"));
  press({"Enter"});
  expectClean("✱ Turn limit per message  max_turns");
  press({"]", "]"});
  expectClean("Web search key  web_search_api_key");
  press({"G"});
  expectClean("security.api_auth_token");  // the token row, selected
  press({"Enter"});
  expectClean("Regenerate API auth token? Enter confirms");  // the key's own text, in the panel
  press({"Enter"});
  expectClean("API auth token regenerated · synced local attach token · press c to copy");
  press({"c"});
  backToMain();
  expectStatus("Copied API auth token · xclip");
  const std::string token = xClipboard((*x)->display());
  EXPECT_TRUE(token.starts_with("ozm_")) << token;

  // The memory panel: vector setup completed, then learning switched on.
  send("/memory");
  expectClean("Vector setup incomplete · missing embedding model");
  press({"Down", "Down"});
  press({"Enter"});
  ASSERT_TRUE(tmux->sendText("demo-embed-small"));
  press({"Enter"});
  expectClean("Vector setup ready · backend in-process");
  press({"g"});
  press({"Enter"});
  auto learning = tmux->waitFor([](const std::string& s) {
    const size_t row = s.find("Learning · Episodic Learning");
    return row != std::string::npos && s.substr(row, s.find('\n', row) - row).find("ON") != std::string::npos;
  });
  ASSERT_TRUE(learning) << learning.error().message();
  backToMain();
  expectStatus("Saved · memory.periodic_learning.episodic");  // cut to the footer's room

  // The project's rule files, read from its folder.
  send("/context");
  expectClean("2 files · ");
  expectClean(project + "/AGENTS.md");
  expectClean(project + "/docs/STYLE.md");
  press({"r"});
  backToMain();
  expectStatus("Project context refreshed");

  // A plugin, a skill and an application, each toggled.
  send("/plugins");
  expectClean("Web Fetch  off · stopped");
  press({"Down", "Enter"});
  expectClean("Web Fetch  on · running");
  backToMain();
  send("/skills");
  expectClean("release-notes  inactive");
  press({"Down", "Enter"});
  expectClean("release-notes  active");
  backToMain();
  send("/apps");
  expectClean("Notes  closed");
  press({"Enter"});
  expectClean("instances: notes-1");
  backToMain();

  // The version check against the loopback registry.
  send("/update");
  expectClean("Ozmira Rude update check");
  expectClean("registry: http://127.0.0.1:");
  expectClean("Updates available · press a to apply");
  expectClean("runtime  ozmirad  current=—  latest=1.4.0  [update]");
  backToMain();
  expectStatus("Updates available");

  // Applied from the panel as "/version" opens it again (with no new
  // check), the registry's installer runs and changes nothing; its report
  // adds lines to the panel's count.
  send("/version");
  const std::string checked = expectClean("Updates available · press a to apply");
  const auto lineCount = [](const std::string& screen) {
    const size_t at = screen.find("esc/q close   ");
    return at == std::string::npos ? std::string() : screen.substr(at, screen.find(' ', at + 15) - at);
  };
  press({"a"});
  auto applied = tmux->waitFor([&](const std::string& s) {
    return !lineCount(s).empty() && lineCount(s) != lineCount(checked) && !shows(s, "Working…");
  });
  ASSERT_TRUE(applied) << applied.error().message();
  press({"End"});
  expectClean("status:   ok");
  expectClean("nothing was downloaded or installed.");
  backToMain();
  expectStatus("Update applied · restart required");

  // A shutdown ends the runtime, the client and the demo.
  send("/shutdown");
  expectClean("Shut down Ozmira?");
  press({"y"});
  expectClean("exit status 0");
  expectNothingLeft();
}

TEST_F(DemoScriptE2E, TheRemainingPanelsOpenAndAct) {
  startDemo();

  send("/help");
  expectClean("Commands & Shortcuts");
  backToMain();

  // The one local runtime, used again: the runtime answers a new hello.
  send("/runtime");
  expectClean("1 runtime(s) · active local");
  press({"Enter"});
  backToMain();
  expectStatus("Active runtime local · http://127.0.0.1:");

  // A provider renamed, then one added with its first model; the key
  // typed is never shown.
  press({"C-p"});
  expectClean("Models     2");
  press({"Down"});
  expectClean("Endpoint   https://api.northwind.invalid");
  press({"Enter"});
  expectClean("Edit Provider");
  ASSERT_TRUE(tmux->sendText(" EU"));
  expectClean("│ Northwind EU");
  press({"Enter", "Enter", "Enter", "Enter", "Enter"});  // name, type, base, key, enabled: saved
  expectClean("●  Northwind EU");
  press({"n"});
  expectClean("New Provider");
  ASSERT_TRUE(tmux->sendText("Local Lab"));
  press({"Enter", "Enter", "C-u"});
  ASSERT_TRUE(tmux->sendText("http://127.0.0.1:8000/v1"));
  press({"Enter"});
  ASSERT_TRUE(tmux->sendText("sk-demo-key"));
  press({"Enter"});
  ASSERT_TRUE(tmux->sendText("local-coder"));
  expectClean("INITIAL MODEL      local-coder");
  EXPECT_FALSE(shows(expectClean("API KEY            •••••••••••"), "sk-demo-key"));
  press({"Enter", "Enter", "Enter"});  // model, vision, enabled: saved
  expectClean("●  Local Lab");
  backToMain();
  expectStatus("Provider created · Local Lab / local-coder");
  send("/model");
  expectClean("Local Lab" + std::string(11, ' ') + "1");
  backToMain();

  // A file attached, its details opened, and sent with a message whose
  // tool shows in the activity panel.
  send("/attach README.md");
  expectStatus("Attached 1 file(s)");
  send("/attachments");
  expectClean("text · 97B");
  press({"Enter"});
  expectClean(project + "/README.md");
  press({"Escape"});
  expectClean("Review everything that will be sent with the next message");
  backToMain();
  send("please edit the greeting");
  expectClean("Fixed: greetingFor(\"Ada\") now gives Hello, Ada");
  send("/activity");
  expectClean("edit_file  edited src/greeting.cpp: 1 line changed");
  press({"Up"});
  expectClean("esc close                 3/4");
  press({"Enter"});
  expectClean("Result edited src/greeting.cpp: 1 line changed");
  backToMain();

  // A slow command, stopped with "/stop".
  send("a slow soak run");
  expectClean("TERMINAL   make soak   ▸ running");
  send("/stop");
  expectStatus("Stopped 1 chain(s) · next message resumes");
  expectClean("Stopped before the soak run finished.");
}

TEST_F(DemoScriptE2E, EveryConversationTheSessionsPanelOffersOpens) {
  startDemo();
  // On a fresh start: this project's sessions, a sub-agent's chain and the
  // other project's session.
  ASSERT_NO_FATAL_FAILURE(openEveryConversation(4));

  // A message in one of them creates no conversation of its own.
  send("what does the program do?");
  expectClean("it exits with status 0.");
  ASSERT_NO_FATAL_FAILURE(openEveryConversation(4));

  // The first message of a new session adds it.
  send("/new");
  expectClean(kNewSession);
  send("what does the program do?");
  expectStatus("Attached · c-demo");
  expectClean("it exits with status 0.");
  ASSERT_NO_FATAL_FAILURE(openEveryConversation(5));
}

TEST_F(DemoScriptE2E, EveryWayOfEndingLeavesNothingBehind) {
  struct Ending {
    const char* name;
    std::function<void()> end;
  } endings[] = {
      {"ctrl+c in the client", [this] { press({"C-c"}); }},
      {"the terminal closed", [this] { ASSERT_TRUE(tmux->closePane()); }},
      {"SIGTERM to the script", [this] { ASSERT_EQ(::kill(scriptPid, SIGTERM), 0); }},
  };
  // Each demo pastes an image first, which the client keeps as a file in
  // its temporary folder.
  auto x = testdesktop::XServer::start();
  ASSERT_TRUE(x) << x.error().message();
  ASSERT_NO_FATAL_FAILURE(copyImage((*x)->display()));
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    startDemo({"DISPLAY=" + (*x)->display(), "WAYLAND_DISPLAY="});
    press({"C-v"});
    expectStatus("Pasted 1 clipboard attachment(s)");
    ending.end();
    expectNothingLeft();
    tmux.reset();
  }
}

}  // namespace
}  // namespace ozmira::e2e
