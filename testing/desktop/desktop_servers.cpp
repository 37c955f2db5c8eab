/*
 * Starts a display server as a child process, waits until clients can connect, and stops it with
 * its owner. Readiness is learned in two ways: Xvfb writes its display number to a pipe, while for
 * sway the runtime folder is watched for a socket. Each start builds the owning object before the
 * process, so a return on failure runs the destructor, which cleans up whatever exists by then.
 */
#include "desktop/desktop_servers.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/files.h"

namespace ozmira::testdesktop {
namespace {

using namespace std::chrono_literals;

// Limits each wait for a server to become ready, not the whole start.
constexpr auto kStartLimit = 15s;

// The unprivileged user sway runs as under root.
constexpr uid_t kNobody = 65534;

// Asks politely first, then polls up to 200 times at 10 ms, about two seconds, before it kills. A
// null server, left by a start that failed early, is skipped.
void stop(std::unique_ptr<base::Process>& server) {
  if (!server) return;
  (void)server->kill(SIGTERM);
  for (int i = 0; i < 200; ++i) {
    auto ended = server->tryWait();
    // Ends the wait when the process is gone, and also when its state can't be read.
    if (!ended || *ended) return;
    std::this_thread::sleep_for(10ms);
  }
  (void)server->kill(SIGKILL);  // fails harmlessly once it has been reaped
  (void)server->wait();
}

// The first line written on fd, within kStartLimit.
base::Result<std::string> readLine(int fd) {
  std::string line;
  const auto until = std::chrono::steady_clock::now() + kStartLimit;
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // The time left is worked out anew in each round, so output that arrives in pieces can't
    // stretch the limit.
    if (left <= 0ms) return base::fail("no display number within the time limit");
    pollfd p{fd, POLLIN, 0};
    // A timeout and an interrupted poll both go back to the check of the time left.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // End of file means the server closed its output, usually by exiting.
    if (n <= 0) return base::fail("the server ended before naming its display");
    line.append(buffer, static_cast<size_t>(n));
  }
  // The number may come in several reads, so it is cut out only once the line break is there;
  // anything behind that is dropped.
  return line.substr(0, line.find('\n'));
}

base::Result<std::string> makeFolder(const char* prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer, and
  // pattern is the real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return base::fail(base::errnoError("mkdtemp", errno));
  return pattern;
}

}  // namespace

base::Result<std::unique_ptr<XServer>> XServer::start(int width, int height) {
  // The constructor is private, which rules out make_unique here.
  std::unique_ptr<XServer> x(new XServer());
  base::SpawnOptions options;
  // Xvfb picks a free display and writes its number on standard output.
  options.argv = {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                  std::to_string(width) + "x" + std::to_string(height) + "x24"};
  options.out = base::Stdio::pipe();
  options.err = base::Stdio::null();
  auto spawned = base::Process::spawn(options);
  if (!spawned) return base::fail(spawned.error().wrap("start Xvfb"));
  x->server_ = std::make_unique<base::Process>(std::move(*spawned));
  // Blocks until Xvfb has named its display, so a caller that gets the object can connect at once.
  auto number = readLine(x->server_->stdoutPipe().get());
  if (!number) return base::fail(number.error().wrap("start Xvfb"));
  x->display_ = ":" + *number;
  return x;
}

XServer::~XServer() { stop(server_); }

base::Result<std::unique_ptr<WaylandCompositor>> WaylandCompositor::start() {
  std::unique_ptr<WaylandCompositor> sway(new WaylandCompositor());
  auto folder = makeFolder("ozmira-sway-");
  if (!folder) return base::fail(folder.error());
  sway->folder_ = *folder;
  const std::string runtimeDir = sway->folder_ + "/run";
  const std::string config = sway->folder_ + "/config";
  // As root, the runtime folder is handed to the other user, who could not enter it with mode 0700
  // otherwise.
  const bool root = ::geteuid() == 0;
  // Its runtime folder must be its own and private; the rest readable to it.
  if (::chmod(sway->folder_.c_str(), 0755) != 0 || ::mkdir(runtimeDir.c_str(), 0700) != 0 ||
      (root && ::chown(runtimeDir.c_str(), kNobody, kNobody) != 0)) {
    // The chain stops at the first call that fails, so errno belongs to that one.
    return base::fail(base::errnoError("sway runtime folder", errno));
  }
  // An empty file named with -c keeps sway from loading the configuration of the user or the
  // system.
  if (auto written = base::writeFileAtomic(config, "", 0644); !written) return base::fail(written.error());

  base::SpawnOptions options;
  // setpriv changes the user and then becomes the command after it, so the pid that is signalled
  // later is sway's own.
  if (root) options.argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  for (const char* word : {"sway", "-c"}) options.argv.emplace_back(word);
  options.argv.push_back(config);
  // Headless output, software drawing and no input devices let sway run on a machine without
  // screen or GPU.
  options.env = {"XDG_RUNTIME_DIR=" + runtimeDir, "HOME=" + sway->folder_, "WLR_BACKENDS=headless",
                 "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "WAYLAND_DISPLAY=", "DISPLAY="};
  options.in = base::Stdio::null();
  options.out = base::Stdio::appendFile(sway->folder_ + "/log", 0644);
  // Both streams append to one file, so neither overwrites what the other wrote.
  options.err = base::Stdio::appendFile(sway->folder_ + "/log", 0644);
  auto spawned = base::Process::spawn(options);
  if (!spawned) return base::fail(spawned.error().wrap("start sway"));
  sway->server_ = std::make_unique<base::Process>(std::move(*spawned));

  const auto until = std::chrono::steady_clock::now() + kStartLimit;
  while (std::chrono::steady_clock::now() < until) {
    std::error_code error;
    // With an error code, a folder that can't be opened gives no entries instead of throwing, and
    // the next round tries again.
    for (const auto& entry : std::filesystem::directory_iterator(runtimeDir, error)) {
      const std::string name = entry.path().filename().string();
      // The lock file beside the socket has the same prefix, so the name alone is not enough.
      if (name.starts_with("wayland-") && !name.ends_with(".lock") && entry.is_socket(error)) {
        sway->socket_ = entry.path().string();
        return sway;
      }
    }
    auto ended = sway->server_->tryWait();
    // An early exit is reported at once with the log, not after the full time limit.
    if (ended && *ended) return base::fail("sway ended at start: " + sway->log());
    std::this_thread::sleep_for(20ms);
  }
  return base::fail("sway made no socket within the time limit: " + sway->log());
}

WaylandCompositor::~WaylandCompositor() {
  // sway has to be gone before its folder is, or it could still write there during the removal.
  // The folder's name is empty when making it failed.
  stop(server_);
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

std::string WaylandCompositor::log() const {
  auto text = base::readFile(folder_ + "/log");
  // A log that can't be read gives an empty text, so the error messages built from it still work.
  return text ? *text : "";
}

}  // namespace ozmira::testdesktop
