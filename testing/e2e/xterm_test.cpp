// The client in a real xterm under Xvfb, as a new user meets it: on
// xterm's own black on white and on white on black, with the terminal type
// xterm gives (16 colours) and with 256 colours. xterm answers the client's
// background query itself. Every screen of the journey (the main screen, an
// agent's turn, a panel) is written as a PNG file into the test's output
// folder for a person to look at; on white, the screen must be painted to
// its edges, so little of xterm's white shows.
//
// The client runs under script(1), which passes its bytes through and keeps
// a flushed copy: that copy tells when a screen has been written. script
// gives the client a session of its own, which xterm's end does not reach:
// everything started is marked in its environment and ended by pid.
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "base/context.h"
#include "base/files.h"
#include "base/process.h"
#include "desktop/desktop_servers.h"
#include "e2e/e2e_support.h"
#include "e2e/tmux_client.h"
#include "text/escape.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kScreenLimit = 30s;
constexpr auto kPollInterval = 100ms;

struct XtermCase {
  const char* name;
  const char* foreground;
  const char* background;
  const char* termName;  // xterm's own when empty
};

const XtermCase kXterms[] = {
    {"light", "black", "white", ""},
    {"dark", "white", "black", ""},
    {"light256", "black", "white", "xterm-256color"},
};

class XtermE2E : public ::testing::TestWithParam<XtermCase> {
 protected:
  void SetUp() override {
    auto started = testruntime::TestRuntime::start(scenarioFile("tour.json"));
    ASSERT_TRUE(started) << started.error();
    runtime_ = std::move(*started);
    auto x = testdesktop::XServer::start(1280, 800);
    ASSERT_TRUE(x) << x.error().message();
    x_ = std::move(*x);
    std::string folder = (std::filesystem::temp_directory_path() / "ozmira-xterm-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    home_ = folder;
    typescript_ = home_ + "/typescript";
    std::filesystem::create_directories(kOutput);

    const XtermCase& xterm = GetParam();
    base::SpawnOptions options;
    options.argv = {"xterm", "-geometry", "130x40+0+0", "-b", "0", "-fa", "DejaVu Sans Mono", "-fs", "10",
                    "-fg", xterm.foreground, "-bg", xterm.background};
    if (*xterm.termName) options.argv.insert(options.argv.end(), {"-tn", xterm.termName});
    const std::string client = fmt::format("{} --socket {} --no-start --cwd /w", OZMIRA_BINARY, runtime_->socketPath());
    options.argv.insert(options.argv.end(), {"-e", "script", "-q", "-f", "-c", client, typescript_});
    // Nothing of the outer terminal's description reaches the client.
    options.env = {"DISPLAY=" + x_->display(), "HOME=" + home_, "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                   "COLORTERM=", "COLORFGBG=", "NO_COLOR=", mark()};
    options.dir = home_;
    options.in = base::Stdio::null();
    options.out = base::Stdio::null();
    options.err = base::Stdio::null();
    auto spawned = base::Process::spawn(options);
    ASSERT_TRUE(spawned) << spawned.error().message();
    xterm_ = std::make_unique<base::Process>(std::move(*spawned));
  }

  void TearDown() override {
    if (!home_.empty()) {
      endMarked(SIGTERM);
      if (!waitUntilNoneMarked()) endMarked(SIGKILL);
      if (xterm_) (void)xterm_->wait();
      EXPECT_TRUE(waitUntilNoneMarked()) << "still running: " << fmt::format("{}", processesWithEnvironment(mark()));
    }
    x_.reset();
    if (!home_.empty()) std::filesystem::remove_all(home_);
  }

  // The environment entry of xterm and everything under it.
  std::string mark() const { return "OZMIRA_XTERM_TEST_HOME=" + home_; }

  void endMarked(int signal) {
    for (pid_t pid : processesWithEnvironment(mark())) ::kill(pid, signal);
  }

  bool waitUntilNoneMarked() {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!processesWithEnvironment(mark()).empty()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(kPollInterval);
    }
    return true;
  }

  base::Result<std::string> run(std::vector<std::string> argv) {
    base::SpawnOptions options;
    options.argv = std::move(argv);
    options.env = {"DISPLAY=" + x_->display()};
    auto ran = base::run(base::Context::background().withTimeout(20s), options, "", base::Capture::Separate);
    if (!ran) return base::fail(ran.error());
    if (!ran->status.success()) return base::fail(options.argv[0] + ": " + ran->errorOutput);
    return std::move(ran->output);
  }

  // Waits until the client has written the needle.
  void waitForWritten(const std::string& needle) {
    const auto until = std::chrono::steady_clock::now() + kScreenLimit;
    while (std::chrono::steady_clock::now() < until) {
      auto written = base::readFile(typescript_);
      if (written && text::strip(*written).find(needle) != std::string::npos) return;
      std::this_thread::sleep_for(kPollInterval);
    }
    FAIL() << "the client never wrote " << needle;
  }

  // The xterm window as a PPM picture, once xterm shows the same picture
  // twice in a row (it draws what it read a moment later).
  std::string settledPicture() {
    auto window = run({"xdotool", "search", "--sync", "--class", "xterm"});
    EXPECT_TRUE(window) << window.error().message();
    if (!window) return "";
    const std::string id = window->substr(0, window->find('\n'));
    const std::string file = home_ + "/window.ppm";
    std::string last;
    const auto until = std::chrono::steady_clock::now() + kScreenLimit;
    while (std::chrono::steady_clock::now() < until) {
      EXPECT_TRUE(run({"import", "-window", id, file}));
      auto picture = base::readFile(file);
      if (!picture) break;
      if (*picture == last) return last;
      last = std::move(*picture);
      std::this_thread::sleep_for(kPollInterval);
    }
    ADD_FAILURE() << "xterm's window never settled";
    return last;
  }

  // Saves the screen as name.png in the output folder; the share of the
  // picture in pure white.
  double screenshot(const std::string& name) {
    const std::string picture = settledPicture();
    const std::string ppm = home_ + "/" + name + ".ppm";
    std::ofstream(ppm, std::ios::binary) << picture;
    const std::string png = fmt::format("{}/{}-{}.png", kOutput, GetParam().name, name);
    EXPECT_TRUE(run({"convert", ppm, png}));
    std::cout << "screenshot " << png << "\n";
    return whiteShare(picture);
  }

  // The share of pixels that are pure white in a binary PPM (P6, 8 bits).
  static double whiteShare(const std::string& ppm) {
    std::size_t pos = 0;
    int fields = 0;
    while (pos < ppm.size() && fields < 4) {  // magic, width, height, maximum
      while (pos < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[pos]))) ++pos;
      while (pos < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[pos]))) ++pos;
      ++fields;
    }
    ++pos;  // the one blank after the maximum
    std::size_t white = 0, pixels = 0;
    for (; pos + 2 < ppm.size(); pos += 3, ++pixels) {
      if (ppm.compare(pos, 3, "\xff\xff\xff") == 0) ++white;
    }
    return pixels ? static_cast<double>(white) / static_cast<double>(pixels) : 1.0;
  }

  void type(const std::string& text) {
    ASSERT_TRUE(run({"xdotool", "mousemove", "40", "40"}));
    ASSERT_TRUE(run({"xdotool", "type", "--delay", "20", text}));
    ASSERT_TRUE(run({"xdotool", "key", "Return"}));
  }

  // Where the pictures go, beside the test program.
  const std::string kOutput = std::string(OZMIRA_SCREENSHOT_DIR);
  std::unique_ptr<testruntime::TestRuntime> runtime_;
  std::unique_ptr<testdesktop::XServer> x_;
  std::unique_ptr<base::Process> xterm_;
  std::string home_, typescript_;
};

TEST_P(XtermE2E, AJourneyReadsOnXtermsOwnColours) {
  const bool light = std::string(GetParam().background) == "white";
  // Most of an unpainted light screen is white; painted, only strokes of
  // the brightest text are.
  const auto expectPainted = [&](double white, const std::string& what) {
    if (light) {
      EXPECT_LT(white, 0.2) << what << ": xterm's white shows through";
    }
  };
  waitForWritten(kReady);
  expectPainted(screenshot("main"), "main screen");
  type("the counter is off by one");
  waitForWritten("All tests pass.");
  expectPainted(screenshot("turn"), "a turn");
  type("/model");
  waitForWritten("Model Routes");
  expectPainted(screenshot("panel"), "a panel");
}

INSTANTIATE_TEST_SUITE_P(Xterms, XtermE2E, ::testing::ValuesIn(kXterms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ozmira::e2e
