/*
 * Starts child processes, signals and reaps them, and runs them to their end while feeding input
 * and collecting output. Process::start resolves the program, opens the streams and spawns; run
 * and runFeeding then loop around one poll on the pipes, the child's exit and the context's
 * cancellation. A mutex in each Process orders signalling against reaping, so kill() does not use
 * a pid that has been given back to the system. Before either loop starts, SIGPIPE has to be
 * ignored and our pipe ends made non-blocking, or a child that stops reading or writing could end
 * or hang the caller.
 */
#include "base/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "base/format.h"

extern char** environ;

namespace ozmira::base {

struct Process::State {
  // Set once by start() before the Process is handed out and not changed later, so pid and
  // groupLeader are read without the lock.
  pid_t pid = -1;
  bool groupLeader = false;
  std::mutex mutex;  // guards status, and orders kill() before reaping
  std::optional<ExitStatus> status;
};

namespace {

// Decodes the raw value of waitpid. It is called for children that have ended, so one of the two
// branches applies and the other field keeps its default.
ExitStatus statusFromWait(int raw) {
  ExitStatus status;
  if (WIFEXITED(raw)) {
    status.code = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    status.signal = WTERMSIG(raw);
  }
  return status;
}

// The system takes arguments, environment entries and paths as C strings, so "a\0b" would silently
// reach the child as "a". Callers refuse such text instead.
bool hasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// An entry without "=" counts as a name in full, because find then gives npos and substr takes
// everything.
std::string_view envName(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// Our environment with the additions laid over it; the last entry for a
// name wins and keeps its place among the last entries.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& additions) {
  std::vector<std::string_view> all;
  for (char** entry = environ; entry && *entry; ++entry) all.emplace_back(*entry);
  all.insert(all.end(), additions.begin(), additions.end());
  std::unordered_set<std::string_view> seen;
  std::vector<std::string> merged;
  // Walking backwards makes the last entry for a name the first one seen. With A=1 and B=2 in our
  // environment and A=3 added, the walk keeps A=3, then B=2, and drops A=1; reversing gives B=2,
  // A=3.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (seen.insert(envName(*it)).second) merged.emplace_back(*it);
  }
  std::reverse(merged.begin(), merged.end());
  return merged;
}

// Builds the null-terminated array that posix_spawn expects. The pointers lead into the given
// strings, so that vector must outlive the call and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

bool isExecutableFile(const std::string& path) {
  struct stat info;
  // The regular-file test is needed because a directory one may search also passes X_OK.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The descriptors a child's standard stream is set up from: the one the
// child gets and, for a pipe, the one we keep.
struct StreamEnds {
  UniqueFd child;
  UniqueFd ours;
};

// Each descriptor is opened close-on-exec, so a child started by another thread in the meantime
// does not inherit it. The dup2 in start() yields a copy without that flag. For Inherit both ends
// stay empty, and start() then adds no action for the stream.
Result<StreamEnds> openStream(const Stdio& stdio, bool forInput) {
  StreamEnds ends;
  switch (stdio.kind) {
    case Stdio::Kind::Inherit:
      break;
    case Stdio::Kind::Null:
      ends.child.reset(::open("/dev/null", (forInput ? O_RDONLY : O_WRONLY) | O_CLOEXEC));
      if (!ends.child) return fail(errnoError("open /dev/null", errno));
      break;
    case Stdio::Kind::AppendFile:
      ends.child.reset(::open(stdio.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, stdio.mode));
      if (!ends.child) return fail(errnoError("open " + stdio.path, errno));
      break;
    case Stdio::Kind::Descriptor:
      // Duplicated so that closing our end after the spawn leaves the caller's own descriptor
      // open.
      ends.child.reset(::fcntl(stdio.fd, F_DUPFD_CLOEXEC, 0));
      if (!ends.child) return fail(errnoError("dup", errno));
      break;
    case Stdio::Kind::Pipe: {
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) return fail(errnoError("pipe", errno));
      UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
      // The child reads its stdin and writes its other streams, so which end of the pipe goes to
      // it depends on the direction.
      ends.child = forInput ? std::move(readEnd) : std::move(writeEnd);
      ends.ours = forInput ? std::move(writeEnd) : std::move(readEnd);
      break;
    }
  }
  return ends;
}

// posix_spawn's attribute and file-action objects, destroyed on every path.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

}  // namespace

std::string ExitStatus::text() const {
  // Signal 0 stands for a normal exit. Code 2 reads "exit status 2", while signal 9 reads "signal:
  // killed", from the system's "Killed" with its first letter lowered.
  if (signal == 0) return fmt::format("exit status {}", code);
  const char* description = ::sigdescr_np(signal);
  if (!description) return fmt::format("signal: {}", signal);
  std::string name(description);
  if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return "signal: " + name;
}

Process::Process(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Destroying a Process neither signals nor reaps its child; whoever started it has to call wait()
// or tryWait(). These members are defined here because State is complete only in this file.
Process::~Process() = default;
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;

// A moved-from Process has no state and answers -1; its wait and kill calls fail with an error.
pid_t Process::pid() const { return state_ ? state_->pid : -1; }

Result<Process> Process::spawn(const SpawnOptions& options) { return start(options, false); }

// With stderrToStdout the child's stderr becomes a copy of its stdout, and options.err is not
// looked at. Arguments, program and directory are checked before any stream is opened, so a bad
// one neither creates an output file nor starts a child.
Result<Process> Process::start(const SpawnOptions& options, bool stderrToStdout) {
  if (options.argv.empty()) return fail("start process: no program given");
  for (const auto& text : options.argv) {
    if (hasNul(text)) return fail(fmt::format("start {}: argument contains a NUL byte", options.argv[0]));
  }
  for (const auto& text : options.env) {
    if (hasNul(text)) return fail(fmt::format("start {}: environment contains a NUL byte", options.argv[0]));
  }
  auto program = findExecutable(options.argv[0]);
  if (!program) return fail(program.error());
  if (!options.dir.empty()) {
    struct stat info;
    if (hasNul(options.dir)) return fail(fmt::format("chdir {}: contains a NUL byte", quote(options.dir)));
    if (::stat(options.dir.c_str(), &info) != 0) return fail(errnoError("chdir " + options.dir, errno));
    if (!S_ISDIR(info.st_mode)) return fail(errnoError("chdir " + options.dir, ENOTDIR));
  }

  auto in = openStream(options.in, true);
  if (!in) return fail(in.error());
  auto out = openStream(options.out, false);
  if (!out) return fail(out.error());
  auto err = stderrToStdout ? Result<StreamEnds>(StreamEnds{}) : openStream(options.err, false);
  if (!err) return fail(err.error());

  SpawnSetup setup;
  // File actions run in the child in the order they are added. The streams are put on 0, 1 and 2
  // first, because the later closefrom closes the descriptors they are copied from.
  if (in->child) posix_spawn_file_actions_adddup2(&setup.actions, in->child.get(), 0);
  if (out->child) posix_spawn_file_actions_adddup2(&setup.actions, out->child.get(), 1);
  if (stderrToStdout) {
    // Has to follow the action that sets up descriptor 1, or stderr would go to our stdout instead
    // of the child's.
    posix_spawn_file_actions_adddup2(&setup.actions, 1, 2);
  } else if (err->child) {
    posix_spawn_file_actions_adddup2(&setup.actions, err->child.get(), 2);
  }
  // Whatever a library opened without close-on-exec stays ours, too.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  if (!options.dir.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, options.dir.c_str());

  // Signals we ignore or block would otherwise stay ignored or blocked in the child.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.attr, &all);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (options.newProcessGroup) {
    flags |= POSIX_SPAWN_SETPGROUP;
    // Group 0 makes the child the leader of a new group whose number is its own pid, which is what
    // kill() relies on when it negates the pid.
    posix_spawnattr_setpgroup(&setup.attr, 0);
  }
  posix_spawnattr_setflags(&setup.attr, flags);

  std::vector<std::string> argv = options.argv;
  std::vector<std::string> env = mergedEnvironment(options.env);
  auto argvPointers = pointers(argv);
  auto envPointers = pointers(env);
  pid_t pid = -1;
  // posix_spawn returns the error number itself and does not report through errno. The child gets
  // argv[0] as the caller wrote it, while the file that runs is the resolved path.
  int error = ::posix_spawn(&pid, program->c_str(), &setup.actions, &setup.attr, argvPointers.data(),
                            envPointers.data());
  if (error != 0) return fail(errnoError("fork/exec " + *program, error));

  auto state = std::make_unique<State>();
  state->pid = pid;
  state->groupLeader = options.newProcessGroup;
  Process process(std::move(state));
  // Only our ends move into the Process. The child's ends are closed when this function returns; a
  // write end left open here would keep the output pipe from ever reaching end of stream.
  process.stdin_ = std::move(in->ours);
  process.stdout_ = std::move(out->ours);
  if (!stderrToStdout) process.stderr_ = std::move(err->ours);
  return process;
}

// Blocks until the child ends and may be called again: later calls return the stored status. The
// long wait happens without the mutex, so another thread can still call kill() and make it finish.
Result<ExitStatus> Process::wait() {
  if (!state_) return fail("wait: no process");
  {
    std::lock_guard guard(state_->mutex);
    if (state_->status) return *state_->status;
  }
  // Waits without reaping: until we reap under the lock, the pid stays ours
  // and kill() from another thread cannot reach a stranger.
  siginfo_t info;
  while (::waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) return fail(errnoError("wait", errno));
  }
  std::lock_guard guard(state_->mutex);
  // Looked at again because another thread may have reaped the child between the wait above and
  // taking the lock.
  if (!state_->status) {
    int raw = 0;
    while (::waitpid(state_->pid, &raw, 0) < 0) {
      if (errno != EINTR) return fail(errnoError("wait", errno));
    }
    state_->status = statusFromWait(raw);
  }
  return *state_->status;
}

// Gives an empty optional while the child runs. Once it has ended, this reaps it and stores the
// status, so a following wait() returns at once.
Result<std::optional<ExitStatus>> Process::tryWait() {
  if (!state_) return fail("wait: no process");
  std::lock_guard guard(state_->mutex);
  if (!state_->status) {
    int raw = 0;
    pid_t reaped = ::waitpid(state_->pid, &raw, WNOHANG);
    if (reaped < 0) return fail(errnoError("wait", errno));
    if (reaped == 0) return std::optional<ExitStatus>();
    state_->status = statusFromWait(raw);
  }
  return state_->status;
}

Result<> Process::kill(int signal) {
  if (!state_ || state_->pid <= 0) return fail("kill: no process");
  // Held across both the check and the signal, so that no other thread reaps in between. A child
  // that has exited but is not yet reaped still owns its pid, and its group can still be
  // signalled.
  std::lock_guard guard(state_->mutex);
  if (state_->status) return fail("kill: process already finished");
  pid_t target = state_->groupLeader ? -state_->pid : state_->pid;
  if (::kill(target, signal) != 0) return fail(errnoError("kill", errno));
  return {};
}

namespace {

// After the child exits, how long output is still read from whatever it
// left running with our pipes open.
constexpr auto kLingerGrace = std::chrono::milliseconds(250);

// Without a descriptor that tells of the child's exit, how often it is checked.
constexpr auto kExitTick = std::chrono::milliseconds(10);

// An eventfd that turns readable once ctx is cancelled, for a poll to wake
// on. The callback shares the descriptor, so it stays open for as long as
// the callback may run.
struct CancelWake {
  std::shared_ptr<UniqueFd> fd;
  Context::Registration registration;
};

Result<CancelWake> wakeOnCancel(const Context& ctx) {
  auto wake = std::make_shared<UniqueFd>(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!*wake) return fail(errnoError("eventfd", errno));
  auto registration = ctx.onCancel([wake] {
    uint64_t one = 1;
    // Nothing reads the eventfd back, so it stays readable and every later poll returns at once
    // too.
    [[maybe_unused]] auto written = ::write(wake->get(), &one, sizeof one);
  });
  return CancelWake{wake, std::move(registration)};
}

// Readable once the child has exited; empty where the kernel has no pidfds.
UniqueFd exitFdOf(const Process& child) {
  // A failed call gives -1, which makes the descriptor empty; the loops then check for the exit
  // every kExitTick.
  return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, child.pid(), 0)));
}

// The flag belongs to our end of the pipe alone, so the child's own reads and writes still block
// as it expects.
void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Reads what is there; closes fd at end of stream or on an error.
void drain(UniqueFd& fd, std::string& into) {
  // Needs a non-blocking descriptor: EAGAIN is what ends the loop while a writer still has the
  // pipe open.
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    fd.reset();
    return;
  }
}

// Writes what the pipe takes now; closes fd when everything is written or
// the child stopped reading.
void feed(UniqueFd& fd, std::string_view& input) {
  // What was written is cut off the front of the caller's view, so the next call goes on from
  // there. Closing at the end is how the child learns that its input is complete.
  while (!input.empty()) {
    ssize_t n = ::write(fd.get(), input.data(), input.size());
    if (n > 0) {
      input.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    break;  // EPIPE: the child closed its stdin
  }
  fd.reset();
}

// Kills the child's group and reaps it; the run then fails with error. What
// the child wrote before that is still read from the pipes, into `partial`
// with how the child ended when the caller keeps it.
std::unexpected<Error> stop(Process& child, Error error, RunOutput& result, RunOutput* partial) {
  (void)child.kill(SIGKILL);
  if (auto status = child.wait()) result.status = *status;
  if (partial) {
    // The group is dead by now, but a process that left it may still hold a pipe open. Reading
    // until EAGAIN takes what is buffered without waiting for that process.
    if (child.stdoutPipe()) drain(child.stdoutPipe(), result.output);
    if (child.stderrPipe()) drain(child.stderrPipe(), result.errorOutput);
    *partial = std::move(result);
  }
  return fail(std::move(error));
}

int pollTimeout(std::optional<Clock::time_point> until) {
  if (!until) return -1;
  // Rounded up, since 0.4 ms cut to 0 would make poll return at once and spin until the time came.
  // The cap keeps the value within an int; with 90 s left, poll wakes after 60 s and the loop
  // simply comes round again.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
  return static_cast<int>(std::clamp<int64_t>(left, 0, 60'000));
}

}  // namespace

// A child that exits with a code or by its own signal is a success here, told by result.status;
// errors are for failed setup, cancellation and failed system calls. `partial` is written just
// when stop() ends the run, so a child that never started leaves it as it was.
Result<RunOutput> run(const Context& ctx, SpawnOptions options, std::string_view input, Capture capture,
                      RunOutput* partial) {
  if (auto ended = ctx.err()) return fail(*ended);
  ignoreSigpipe();
  // A child given nothing reads the null device, as one with no input should.
  options.in = input.empty() ? Stdio::null() : Stdio::pipe();
  options.out = Stdio::pipe();
  // For Combined the value given here has no effect, because start() is told to send stderr to
  // stdout.
  options.err = capture == Capture::Separate ? Stdio::pipe() : Stdio::inherit();
  options.newProcessGroup = true;
  // Cancellation wakes the poll below.
  auto wake = wakeOnCancel(ctx);
  if (!wake) return fail(wake.error());
  auto started = Process::start(options, capture == Capture::Combined);
  if (!started) return fail(started.error());
  Process& child = *started;
  UniqueFd exitFd = exitFdOf(child);

  RunOutput result;
  for (auto* fd : {&child.stdinPipe(), &child.stdoutPipe(), &child.stderrPipe()}) {
    if (*fd) setNonBlocking(fd->get());
  }
  std::optional<Clock::time_point> exitedAt;

  while (true) {
    // Checked before the exit, so a context that ends during the grace period still fails the run
    // and kills what is left in the group.
    if (auto ended = ctx.err()) return stop(child, *ended, result, partial);
    bool outputOpen = child.stdoutPipe() || child.stderrPipe();
    // The exit alone does not end the loop, as the pipes may still hold output. It goes on until
    // both are at end of stream, or for 250 ms after the exit if something keeps one open.
    if (exitedAt && (!outputOpen || Clock::now() >= *exitedAt + kLingerGrace)) break;

    std::optional<Clock::time_point> until = ctx.deadline();
    auto earliest = [&](Clock::time_point t) { until = until ? std::min(*until, t) : t; };
    if (exitedAt) earliest(*exitedAt + kLingerGrace);
    if (!exitedAt && !exitFd) earliest(Clock::now() + kExitTick);

    std::vector<pollfd> fds;
    auto watch = [&](int fd, short events) {
      if (fd >= 0) fds.push_back({fd, events, 0});
    };
    watch(child.stdinPipe().get(), POLLOUT);
    watch(child.stdoutPipe().get(), POLLIN);
    watch(child.stderrPipe().get(), POLLIN);
    // Dropped once the exit is known: the descriptor stays readable from then on and would turn
    // the grace period into a busy loop.
    watch(exitedAt ? -1 : exitFd.get(), POLLIN);
    watch(wake->fd->get(), POLLIN);
    if (::poll(fds.data(), fds.size(), pollTimeout(until)) < 0 && errno != EINTR) {
      return stop(child, errnoError("poll", errno), result, partial);
    }
    auto ready = [&](const UniqueFd& fd) {
      for (const auto& p : fds) {
        // Any event counts, not just the one asked for. A hang-up or error has to reach drain() or
        // feed() too, since they are what closes the descriptor. After EINTR every revents is
        // still 0, so nothing is ready.
        if (p.fd == fd.get() && fd) return p.revents != 0;
      }
      return false;
    };
    if (ready(child.stdinPipe())) feed(child.stdinPipe(), input);
    if (ready(child.stdoutPipe())) drain(child.stdoutPipe(), result.output);
    if (ready(child.stderrPipe())) drain(child.stderrPipe(), result.errorOutput);
    if (!exitedAt) {
      // Zeroed because waitid with WNOHANG also returns 0 when the child is still running, and
      // si_pid then tells the two apart. WNOWAIT leaves the reaping to wait() below.
      siginfo_t info{};
      bool exited = exitFd ? ready(exitFd)
                           : ::waitid(P_PID, static_cast<id_t>(child.pid()), &info,
                                      WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
      if (exited) exitedAt = Clock::now();
    }
  }
  auto status = child.wait();
  if (!status) return fail(status.error());
  result.status = *status;
  return result;
}

// Discards the child's output, so it can end as soon as the child has, with no grace period. Input
// the child has not read by then is dropped without an error.
Result<ExitStatus> runFeeding(const Context& ctx, std::vector<std::string> argv, std::string_view input) {
  if (auto ended = ctx.err()) return fail(*ended);
  ignoreSigpipe();
  SpawnOptions options;
  options.argv = std::move(argv);
  options.in = Stdio::pipe();
  options.out = Stdio::null();
  options.err = Stdio::null();
  auto wake = wakeOnCancel(ctx);
  if (!wake) return fail(wake.error());
  auto started = Process::spawn(options);
  if (!started) return fail(started.error());
  Process& child = *started;
  UniqueFd exitFd = exitFdOf(child);
  setNonBlocking(child.stdinPipe().get());
  if (input.empty()) child.stdinPipe().reset();

  while (true) {
    if (auto ended = ctx.err()) {
      (void)child.kill(SIGKILL);
      (void)child.wait();
      return fail(*ended);
    }
    // Reaps as well as asks, so no separate wait() follows. The outer result is the call's
    // failure, the inner optional the child's end.
    auto ended = child.tryWait();
    if (!ended) return fail(ended.error());
    if (*ended) return **ended;

    std::optional<Clock::time_point> until = ctx.deadline();
    if (!exitFd) {
      const auto tick = Clock::now() + kExitTick;
      until = until ? std::min(*until, tick) : tick;
    }
    std::vector<pollfd> fds;
    if (child.stdinPipe()) fds.push_back({child.stdinPipe().get(), POLLOUT, 0});
    if (exitFd) fds.push_back({exitFd.get(), POLLIN, 0});
    fds.push_back({wake->fd->get(), POLLIN, 0});
    if (::poll(fds.data(), fds.size(), pollTimeout(until)) < 0 && errno != EINTR) {
      (void)child.kill(SIGKILL);
      (void)child.wait();
      return fail(errnoError("poll", errno));
    }
    // The stdin pipe is pushed first whenever it is open, which is why its entry is fds.front().
    if (child.stdinPipe() && fds.front().revents != 0) feed(child.stdinPipe(), input);
  }
}

Result<std::string> findExecutable(std::string_view name) {
  std::string wanted(name);
  // A name with a slash is taken as a path and never looked up in PATH. If the file exists but
  // cannot be run, a directory for instance, the error is EACCES; otherwise it is the reason
  // access() gave.
  if (wanted.find('/') != std::string::npos) {
    if (isExecutableFile(wanted)) return wanted;
    int error = ::access(wanted.c_str(), F_OK) == 0 ? EACCES : errno;
    return fail(errnoError(fmt::format("exec: {}", quote(name)), error));
  }
  const char* path = std::getenv("PATH");
  std::string_view dirs = path && !wanted.empty() ? path : "";
  while (!dirs.empty()) {
    auto colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    // Entries that do not start with "/" are skipped, the empty ones included, so the current
    // directory is not searched. For "/usr/bin::bin:/bin" just the first and last are tried.
    if (dir.starts_with('/')) {
      std::string candidate = std::string(dir) + "/" + wanted;
      if (isExecutableFile(candidate)) return candidate;
    }
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
  }
  return fail(fmt::format("exec: {}: executable file not found in $PATH", quote(name)), ErrorKind::NotExist);
}

// Applies to the whole process and stays in force. A write to a pipe nobody reads then fails with
// EPIPE, which feed() handles, instead of ending us. Children do not inherit it, as start() resets
// their signals.
void ignoreSigpipe() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace ozmira::base
