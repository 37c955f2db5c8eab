/*
 * Drives tmux by running its client once per action, with no connection held open between calls.
 * Session::start makes the folder, configuration and server, and every later call goes through
 * tmux(), which names the private socket, sets the environment and returns the client's output or
 * an error. Waiting is built on that by capturing the screen again and again. The folder and
 * socket paths are the state that ties the calls to one server, so they stay fixed until the
 * destructor.
 */
#include "tmux/tmux_session.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "base/context.h"
#include "base/files.h"
#include "base/process.h"

namespace ozmira::testtmux {
namespace {

constexpr auto kCommandLimit = 30s;
constexpr auto kPollInterval = 50ms;
// Both the session's name at creation and the -t target of later commands, so the two have to
// match.
constexpr const char* kTarget = "test";

// No status line (the pane gets every row), panes kept after their program
// ends, no wait after an Escape, and a clipboard write (OSC 52) of the
// program kept as a paste buffer, so a test can see one was made.
constexpr std::string_view kConfig =
    "set -g status off\n"
    "set -g remain-on-exit on\n"
    "set -g escape-time 0\n"
    "set -s set-clipboard on\n";

// Two lower-case digits and a space per byte: ESC followed by "[" gives "1b 5b ". The loop
// variable is unsigned so that bytes from 0x80 up don't turn negative.
std::string hex(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) out += fmt::format("{:02x} ", c);
  return out;
}

}  // namespace

base::Result<std::unique_ptr<Session>> Session::start(SessionOptions options) {
  if (options.command.empty()) return base::fail("tmux session: no command");
  std::string pattern = (std::filesystem::temp_directory_path() / "ozmira-tmux-XXXXXX").string();
  // mkdtemp replaces the X's in place, so from here on pattern holds the real path.
  if (!::mkdtemp(pattern.data())) return base::fail(base::errnoError("tmux session folder", errno));
  // Made before anything else can fail: each error return below then runs the destructor, which
  // removes the folder.
  std::unique_ptr<Session> session(new Session(pattern, pattern + "/tmux.sock"));
  const std::string config = pattern + "/tmux.conf";
  std::string lines(kConfig);
  // Added last, so a setting given here overrides a fixed one of the same name.
  for (const auto& line : options.settings) lines += line + "\n";
  if (auto written = base::writeFileAtomic(config, lines, 0600); !written) return base::fail(written.error());

  std::vector<std::string> args = {"-f", config, "new-session", "-d", "-s", kTarget,
                                   "-x", std::to_string(options.width), "-y", std::to_string(options.height),
                                   "-c", pattern};
  for (const auto& entry : options.env) {
    // Has to be stored before tmux() runs below, since that call starts the server. With several
    // PATH entries the last one is kept.
    if (entry.starts_with("PATH=")) session->path_ = entry;
    args.push_back("-e");
    args.push_back(entry);
  }
  // Ends tmux's own options, so a command word that begins with a dash is not read as one.
  args.push_back("--");
  for (const auto& word : options.command) args.push_back(word);
  if (auto started = session->tmux(std::move(args)); !started) return base::fail(started.error());
  return session;
}

// The server goes first, while its socket still exists. Both failures are ignored: start may have
// failed before there was a server, and the error_code form keeps remove_all from throwing out of
// a destructor.
Session::~Session() {
  (void)tmux({"kill-server"});
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

base::Result<std::string> Session::tmux(std::vector<std::string> args, std::string_view input) {
  base::SpawnOptions spawn;
  spawn.argv = {"tmux", "-S", socket_};
  for (auto& arg : args) spawn.argv.push_back(std::move(arg));
  // The server takes its environment from the command that starts it.
  spawn.env = {"HOME=" + dir_, "TMPDIR=" + dir_, "TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  if (!path_.empty()) spawn.env.push_back(path_);
  spawn.dir = dir_;
  // The limit holds for one client run and is separate from the timeout of waitFor.
  auto ctx = base::Context::background().withTimeout(kCommandLimit);
  auto ran = base::run(ctx, spawn, input, base::Capture::Separate);
  if (!ran) return base::fail(ran.error().wrap("tmux"));
  if (!ran->status.success()) {
    // argv[3] is the first word of args, after "tmux", "-S" and the socket: "send-keys", for
    // example.
    return base::fail(fmt::format("tmux {}: {}: {}", spawn.argv[3], ran->status.text(), ran->errorOutput));
  }
  return std::move(ran->output);
}

base::Result<> Session::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", kTarget};
  args.insert(args.end(), keys.begin(), keys.end());
  if (auto sent = tmux(std::move(args)); !sent) return base::fail(sent.error());
  return {};
}

// With -l tmux looks up no key names, so "Enter" is typed as five letters.
base::Result<> Session::sendText(std::string_view text) {
  if (auto sent = tmux({"send-keys", "-t", kTarget, "-l", std::string(text)}); !sent) return base::fail(sent.error());
  return {};
}

// With -H tmux takes each argument as one hexadecimal byte, so the output of hex() is split at its
// spaces. The trailing space yields no empty word.
base::Result<> Session::sendBytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", kTarget, "-H"};
  std::istringstream words(hex(bytes));
  for (std::string word; words >> word;) args.push_back(word);
  if (auto sent = tmux(std::move(args)); !sent) return base::fail(sent.error());
  return {};
}

// The text travels over standard input, and nothing is pasted if loading fails. -d deletes the
// buffer once pasted, which keeps it out of what pasteBuffers() returns.
base::Result<> Session::paste(std::string_view text) {
  if (auto loaded = tmux({"load-buffer", "-b", "e2e", "-"}, text); !loaded) return base::fail(loaded.error());
  if (auto pasted = tmux({"paste-buffer", "-p", "-r", "-d", "-b", "e2e", "-t", kTarget}); !pasted) {
    return base::fail(pasted.error());
  }
  return {};
}

base::Result<std::string> Session::capture(bool escapes) {
  std::vector<std::string> args = {"capture-pane", "-p", "-t", kTarget};
  if (escapes) args.push_back("-e");
  return tmux(std::move(args));
}

// The screen is checked before the clock, so done is asked at least once even with a zero timeout,
// and a match found late still counts. With 200ms and a 50ms pause there are at most five
// captures. A failed capture ends the wait at once.
base::Result<std::string> Session::waitFor(const std::function<bool(const std::string&)>& done,
                                           std::chrono::milliseconds timeout, bool escapes) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string last;
  while (true) {
    auto screen = capture(escapes);
    if (!screen) return screen;
    if (done(*screen)) return screen;
    last = std::move(*screen);
    if (std::chrono::steady_clock::now() >= deadline) {
      return base::fail("screen did not show what was waited for; last screen:\n" + last);
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

// The search runs over the whole capture, where rows are joined by line feeds: a needle may span
// rows with "\n", but text wrapped at the pane's edge is not found in one piece.
base::Result<std::string> Session::waitForText(std::string_view needle, std::chrono::milliseconds timeout) {
  const std::string wanted(needle);
  auto screen = waitFor([&](const std::string& s) { return s.find(wanted) != std::string::npos; }, timeout);
  if (!screen) return base::fail(screen.error().wrap(fmt::format("waiting for {:?}", wanted)));
  return screen;
}

base::Result<> Session::resize(int width, int height) {
  auto resized = tmux({"resize-window", "-t", kTarget, "-x", std::to_string(width), "-y", std::to_string(height)});
  if (!resized) return base::fail(resized.error());
  return {};
}

// start makes a single pane, so the session ends with it and later calls that target it return
// errors.
base::Result<> Session::closePane() {
  if (auto closed = tmux({"kill-pane", "-t", kTarget}); !closed) return base::fail(closed.error());
  return {};
}

// Trailing line ends are stripped because display-message adds one, so results compare directly
// with text like "60x10".
base::Result<std::string> Session::format(std::string_view format) {
  auto out = tmux({"display-message", "-p", "-t", kTarget, std::string(format)});
  if (!out) return out;
  while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
  return out;
}

base::Result<std::vector<std::string>> Session::pasteBuffers() {
  auto listed = tmux({"list-buffers", "-F", "#{buffer_sample}"});
  if (!listed) return base::fail(listed.error());
  std::vector<std::string> samples;
  std::istringstream lines(*listed);
  for (std::string line; std::getline(lines, line);) samples.push_back(line);
  return samples;
}

base::Result<pid_t> Session::panePid() {
  auto pid = format("#{pane_pid}");
  if (!pid) return base::fail(pid.error());
  // atoi gives 0 for output that is not a number, so callers should check for a positive pid.
  return static_cast<pid_t>(std::atoi(pid->c_str()));
}

// An unreadable entry, such as that of a process already gone, gives the same empty list as a
// process without children. The kernel keeps this list per thread; the path names the main thread.
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> out;
  auto listed = base::readFile(fmt::format("/proc/{}/task/{}/children", pid, pid));
  if (!listed) return out;
  std::istringstream words(*listed);
  for (pid_t child; words >> child;) out.push_back(child);
  return out;
}

}  // namespace ozmira::testtmux
