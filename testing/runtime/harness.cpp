/*
 * Runs the test runtime as a child process for a test and talks to it. Starting writes the
 * scenario into a fresh temporary folder, launches the program with its output on a pipe, and
 * waits for the first line, which names the TCP address. After that, commands go over the control
 * socket, one JSON line each way, and received requests are read back from the log file. The
 * destructor ends the process and then removes the folder.
 */
#include "runtime/harness.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "runtime/socket.h"

extern char** environ;

namespace ozmira::testruntime {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Sanitizer builds start slowly; this only bounds a runtime that never comes up.
constexpr std::chrono::seconds kStartLimit{60};

// Reads errno, so it must be called before anything else can change it.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Reads one line from fd within the limit.
std::expected<std::string, std::string> readLine(int fd, std::string& buffer, Clock::time_point until) {
  // Bytes after the line feed stay in buffer for the next call: "a\nb" gives "a" and keeps "b". A
  // caller reading several lines must pass the same buffer each time.
  while (true) {
    if (auto newline = buffer.find('\n'); newline != std::string::npos) {
      std::string line = buffer.substr(0, newline);
      buffer.erase(0, newline + 1);
      return line;
    }
    // Measured against a fixed end time, so interrupted or partial reads do not extend the limit.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return std::unexpected("timed out waiting for the test runtime");
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char chunk[4096];
    ssize_t n = ::read(fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    // The output ended before a line feed came, for example because the process died.
    if (n <= 0) return std::unexpected("the test runtime ended its output");
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

// Bytes as hexadecimal digits, the form the control socket takes for bytes
// that need not be UTF-8.
std::string hexDigits(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // Unsigned, because a plain char can be negative and would then index outside kDigits. The byte
  // 0x4f gives "4" from its high half and "f" from its low half.
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xf];
  }
  return hex;
}

}  // namespace

std::expected<std::unique_ptr<TestRuntime>, std::string> TestRuntime::start(const json& scenario) {
  // Created first, so that each early return below runs the destructor, which cleans up whatever
  // has been set by then.
  std::unique_ptr<TestRuntime> runtime(new TestRuntime());
  char pattern[] = "/tmp/ozmira-runtime-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return std::unexpected(systemError("mkdtemp"));
  runtime->folder_ = pattern;
  runtime->socketPath_ = runtime->folder_ + "/plugin.sock";
  runtime->controlPath_ = runtime->folder_ + "/control.sock";
  runtime->logPath_ = runtime->folder_ + "/requests.jsonl";
  std::string scenarioPath = runtime->folder_ + "/scenario.json";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // program starts.
  std::ofstream(scenarioPath) << scenario.dump(2);

  int out[2];
  // Both ends close when the program is executed; the child keeps just the copy that dup2 makes as
  // its standard output.
  if (::pipe2(out, O_CLOEXEC) != 0) return std::unexpected(systemError("pipe"));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // Port 0 lets the system pick a free port, so runtimes can run side by side. The start line
  // tells which one it was.
  std::vector<std::string> args{OZMIRA_TEST_RUNTIME_PROGRAM,
                                "--socket", runtime->socketPath_,
                                "--tcp", "127.0.0.1:0",
                                "--control", runtime->controlPath_,
                                "--log", runtime->logPath_,
                                "--scenario", scenarioPath,
                                "--exit-with-parent"};
  // posix_spawn needs a list ended by a null pointer. The pointers lead into args, which must not
  // change from here on.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int spawned = ::posix_spawn(&runtime->pid_, argv[0], &actions, nullptr, argv.data(), environ);
  // The write end is closed here as well. While this process held it open, a child that died would
  // not show as the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    // Keeps the destructor from signalling a process that was never started.
    runtime->pid_ = -1;
    // posix_spawn returns its error and need not set errno, so systemError does not fit here.
    return std::unexpected(std::string("start test runtime: ") + std::strerror(spawned));
  }

  std::string buffer;
  auto line = readLine(out[0], buffer, Clock::now() + kStartLimit);
  ::close(out[0]);
  if (!line) return std::unexpected(line.error());
  json ready = json::parse(*line, nullptr, false);
  if (!ready.is_object() || !ready.contains("tcp")) return std::unexpected("unexpected start line: " + *line);
  runtime->tcpEndpoint_ = "tcp://" + ready["tcp"].get<std::string>();
  return runtime;
}

TestRuntime::~TestRuntime() {
  if (controlFd_ >= 0) ::close(controlFd_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    auto until = Clock::now() + std::chrono::seconds(20);
    // waitpid gives 0 while the process still runs. After 20 seconds SIGKILL ends it, and the
    // second waitpid collects it so that no zombie stays.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > until) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // With an error code remove_all reports failures without throwing, which a destructor must not
  // do. The folder goes last, because the process uses files in it until it ends.
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

std::expected<json, std::string> TestRuntime::control(const json& command) {
  // Held from the write to the answer, so commands from several threads do not mix and each gets
  // its own answer.
  std::lock_guard guard(controlMu_);
  if (controlFd_ < 0) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(systemError("socket"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts as zeros and the last byte is left out of the copy, so the path stays
    // terminated.
    std::strncpy(address.sun_path, controlPath_.c_str(), sizeof(address.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      auto error = systemError("connect " + controlPath_);
      ::close(fd);
      return std::unexpected(error);
    }
    // Stored after a successful connect, so a failed one is tried again with the next command.
    controlFd_ = fd;
  }
  // Invalid UTF-8 is replaced, where dump would otherwise throw. Raw bytes would be changed by
  // this, which is why they travel as hexadecimal digits.
  if (!sendAll(controlFd_, command.dump(-1, ' ', false, json::error_handler_t::replace) + "\n")) return std::unexpected(systemError("control write"));
  // Pushing a large burst to a client that reads slowly takes a while.
  auto line = readLine(controlFd_, controlBuffer_, Clock::now() + std::chrono::seconds(120));
  if (!line) return std::unexpected(line.error());
  json answer = json::parse(*line, nullptr, false);
  if (answer.is_discarded()) return std::unexpected("control answer is not JSON: " + *line);
  return answer;
}

std::expected<void, std::string> TestRuntime::expectOk(const json& command) {
  auto answer = control(command);
  if (!answer) return std::unexpected(answer.error());
  // An answer without "ok" counts as a failure, and the whole answer goes into the error text.
  if (answer->value("ok", false) != true) return std::unexpected("control: " + answer->dump());
  return {};
}

std::expected<void, std::string> TestRuntime::pushEvent(const std::string& event, const json& data, uint64_t count) {
  return expectOk({{"op", "event"}, {"event", event}, {"data", data}, {"count", count}});
}

std::expected<void, std::string> TestRuntime::sendLine(const std::string& bytes) {
  // The bytes "A" and 0xff travel as "41ff".
  return expectOk({{"op", "line"}, {"hex", hexDigits(bytes)}});
}

std::expected<void, std::string> TestRuntime::sendPartialLine(const std::string& bytes) {
  return expectOk({{"op", "partial"}, {"hex", hexDigits(bytes)}});
}

std::expected<void, std::string> TestRuntime::sendOversizedLine() { return expectOk({{"op", "oversized"}}); }

std::expected<void, std::string> TestRuntime::closeConnections() { return expectOk({{"op", "close"}}); }

// Reads the log from the start on each call, so a later call can give more entries. A last line
// still being written does not parse and is left out until it is complete.
std::vector<json> TestRuntime::requests() const {
  std::vector<json> entries;
  std::ifstream log(logPath_);
  std::string line;
  while (std::getline(log, line)) {
    json entry = json::parse(line, nullptr, false);
    if (!entry.is_discarded()) entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace ozmira::testruntime
