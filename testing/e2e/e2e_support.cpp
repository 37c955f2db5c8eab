/*
 * Runs the client and the test runtime as child processes, and finds, measures and stops processes
 * by pid through Linux's /proc. A client run is synchronous and hands back its exit status and
 * both outputs. The runtime outlives the call that starts it: start() writes the configuration,
 * spawns the program and reads its output through readLine until a ready entry appears, and the
 * returned object ends the process when destroyed. processRunning is the shared test of life
 * behind the environment search and stopDaemon, while waitUntilIdle compares cpuTicks samples.
 */
#include "e2e/e2e_support.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "base/context.h"

namespace ozmira::e2e {

namespace {

// Sanitizer builds start slowly; these only bound a program that hangs.
constexpr std::chrono::seconds kClientLimit{120};
constexpr std::chrono::seconds kStartLimit{60};

// The next line of fd, within the limit.
base::Result<std::string> readLine(int fd, std::string& buffer, base::Clock::time_point until) {
  while (true) {
    if (auto newline = buffer.find('\n'); newline != std::string::npos) {
      std::string line = buffer.substr(0, newline);
      buffer.erase(0, newline + 1);
      return line;
    }
    // Rounded up so that the last fraction counts: with 0.4 ms left this waits 1 ms, where
    // rounding down would give 0 and time out early.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - base::Clock::now()).count();
    if (left <= 0) return base::fail("timed out waiting for the test runtime");
    pollfd ready{fd, POLLIN, 0};
    // A timeout and an interrupted poll both go back to the clock check above, which alone decides
    // when to give up.
    if (::poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[4096];
    ssize_t n = ::read(fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return base::fail("the test runtime ended its output: " + buffer);
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace

ClientRun runClient(const std::string& home, const ClientOptions& options) {
  base::SpawnOptions spawn;
  // "env -i" drops the inherited environment, and the assignments after it build the new one.
  // Entries of options.env must contain "=", or env would take the first without it as the program
  // to run.
  spawn.argv = {"/usr/bin/env", "-i", "HOME=" + home, "PATH=/usr/bin:/bin"};
  spawn.argv.insert(spawn.argv.end(), options.env.begin(), options.env.end());
  if (options.strayDescriptor) {
    // sh takes the argument after the script as $0, here the binary pushed next, and the rest as
    // "$@". The second exec replaces the shell, so the exit status is the client's own.
    spawn.argv.insert(spawn.argv.end(), {"/bin/sh", "-c", "exec 7</dev/null; exec \"$0\" \"$@\""});
  }
  spawn.argv.push_back(OZMIRA_BINARY);
  spawn.argv.insert(spawn.argv.end(), options.args.begin(), options.args.end());
  spawn.dir = home;
  // A client that gets through the handshake runs the shell until it is
  // told to quit: the Ctrl+C byte waiting on its input ends it with status 0.
  auto ran = base::run(base::Context::background().withTimeout(kClientLimit), spawn, "\x03", base::Capture::Separate);
  if (!ran) return ClientRun{-1, "", ran.error().message()};
  return ClientRun{ran->status.code, ran->output, ran->errorOutput};
}

base::Result<std::unique_ptr<DaemonFormRuntime>> DaemonFormRuntime::start(const std::string& dir, json config,
                                                                          std::vector<std::string> env) {
  config["exit_with_pid"] = ::getpid();
  std::string configPath = dir + "/runtime.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program is spawned.
  std::ofstream(configPath) << config.dump(2);
  base::SpawnOptions spawn;
  spawn.argv = {OZMIRA_TEST_RUNTIME_PROGRAM, "-config", configPath};
  spawn.env = std::move(env);
  spawn.in = base::Stdio::null();
  spawn.out = base::Stdio::pipe();
  std::unique_ptr<DaemonFormRuntime> runtime(new DaemonFormRuntime());
  runtime->process_.reset(new base::Result<base::Process>(base::Process::spawn(spawn)));
  // From here on an early return destroys runtime, so its destructor also stops a program that
  // started but never became ready.
  if (!*runtime->process_) return base::fail(runtime->process_->error());

  std::string buffer;
  auto until = base::Clock::now() + kStartLimit;
  while (true) {
    auto line = readLine((*runtime->process_)->stdoutPipe().get(), buffer, until);
    if (!line) return base::fail(line.error());
    // With exceptions off, a line that is not JSON gives a discarded value; contains() is false
    // for it and for non-objects, so other output is skipped.
    json entry = json::parse(*line, nullptr, false);
    if (!entry.contains("ready")) continue;
    if (entry["ready"].contains("api")) runtime->apiBase_ = "http://" + entry["ready"]["api"].get<std::string>();
    return runtime;
  }
}

DaemonFormRuntime::~DaemonFormRuntime() {
  if (!process_ || !*process_) return;
  (void)(*process_)->kill(SIGTERM);
  (void)(*process_)->wait();
}

std::vector<json> readJsonLines(const std::string& path) {
  std::vector<json> entries;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    json entry = json::parse(line, nullptr, false);
    if (!entry.is_discarded()) entries.push_back(std::move(entry));
  }
  return entries;
}

// Binding to port 0, left by the zeroed address, lets the kernel choose; getsockname then writes
// the chosen port back into address.
int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

bool processRunning(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  // The state follows the parenthesised command name.
  auto close = text.rfind(')');
  // In "42 (sh) Z 1" the last ")" is at 6 and the state at 8, so this zombie counts as ended.
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

std::vector<pid_t> processesWithEnvironment(const std::string& entry) {
  std::vector<pid_t> found;
  std::error_code error;
  for (std::filesystem::directory_iterator process("/proc", error), end; !error && process != end;
       process.increment(error)) {
    const std::string name = process->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream environ(process->path() / "environ", std::ios::binary);  // unreadable for other users' processes
    // Entries end in NUL and are compared whole, so "A=1" does not match "A=10".
    for (std::string variable; std::getline(environ, variable, '\0');) {
      if (variable != entry) continue;
      const pid_t pid = std::stoi(name);
      if (pid != ::getpid() && processRunning(pid)) found.push_back(pid);
      break;
    }
  }
  return found;
}

long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold blanks.
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  // The state, first in rest, is field 3 of the stat line; utime is field 14 and stime field 15.
  for (int i = 3; rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

long idleCpuLimit() { return 20 * sysconf(_SC_CLK_TCK) / 100; }

bool waitUntilIdle(pid_t pid) {
  constexpr auto kSample = std::chrono::milliseconds(500);
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       std::chrono::steady_clock::now() < until;) {
    const long before = cpuTicks(pid);
    std::this_thread::sleep_for(kSample);
    // Six half-second samples make the limit's 3 s. At 100 ticks a second the limit is 20: 3 ticks
    // pass (18), 4 do not (24).
    if ((cpuTicks(pid) - before) * 6 <= idleCpuLimit()) return true;
  }
  return false;
}

void stopDaemon(pid_t pid) {
  // kill() takes 0 and negative pids as process groups or more, so they must not get past here.
  if (pid <= 0 || !processRunning(pid)) return;
  ::kill(pid, SIGTERM);
  // Polls for about 20 s (2000 times 10 ms) before resorting to SIGKILL; wait() would not do, as
  // it only serves the caller's own children.
  for (int i = 0; i < 2000 && processRunning(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (processRunning(pid)) ::kill(pid, SIGKILL);
}

}  // namespace ozmira::e2e
