#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/files.h"

namespace ozmira::base {

// Where one standard stream of a child goes.
struct Stdio {
  enum class Kind { Inherit, Null, AppendFile, Pipe, Descriptor };
  Kind kind = Kind::Inherit;
  std::string path;   // AppendFile: the file, created when missing
  mode_t mode = 0600; // AppendFile: the mode a created file gets (less the umask)
  int fd = -1;        // Descriptor: what the child gets a copy of

  static Stdio inherit() { return {}; }
  static Stdio null() { return {Kind::Null, "", 0}; }
  static Stdio appendFile(std::string path, mode_t mode = 0600) {
    return {Kind::AppendFile, std::move(path), mode};
  }
  // A pipe whose other end the Process holds.
  static Stdio pipe() { return {Kind::Pipe, "", 0}; }
  // A copy of an open descriptor, which stays the caller's to close.
  static Stdio descriptor(int fd) { return {Kind::Descriptor, "", 0, fd}; }
};

struct SpawnOptions {
  // argv[0] is looked up on PATH unless it holds a slash.
  std::vector<std::string> argv;
  // "NAME=value" entries laid over our environment; for a name given more
  // than once the last entry wins.
  std::vector<std::string> env;
  // The child's working directory; empty keeps ours.
  std::string dir;
  Stdio in, out, err;
  // Starts the child as the leader of a new process group, so that kill()
  // reaches the children it starts too.
  bool newProcessGroup = false;
};

// How a child ended.
struct ExitStatus {
  int code = -1;   // the exit code, or -1 when a signal ended it
  int signal = 0;  // the signal that ended it, or 0
  bool success() const { return code == 0; }
  // "exit status 1" or "signal: killed".
  std::string text() const;
};

enum class Capture {
  Combined,  // stderr into the same buffer as stdout, in the order written
  Separate,
};

struct RunOutput {
  std::string output;       // stdout, and stderr too when Combined
  std::string errorOutput;  // stderr when Separate
  ExitStatus status;
};

// A child process we started. Every descriptor we open is close-on-exec, and
// the child starts with default signal dispositions and an empty signal mask.
// Dropping a Process neither kills nor reaps the child.
class Process {
 public:
  static Result<Process> spawn(const SpawnOptions& options);

  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;
  ~Process();

  pid_t pid() const;
  // Our ends of the streams that were asked for as pipes; empty otherwise.
  UniqueFd& stdinPipe() { return stdin_; }
  UniqueFd& stdoutPipe() { return stdout_; }
  UniqueFd& stderrPipe() { return stderr_; }

  // Waits for the child to end and reaps it; later calls return the same.
  // May be called while another thread calls kill().
  Result<ExitStatus> wait();
  // The status when the child has ended (and reaps it), else nullopt.
  Result<std::optional<ExitStatus>> tryWait();
  // Sends signal to the child, or to its whole process group when it leads
  // one. Fails once the child has been reaped: its pid may belong to
  // another process by then.
  Result<> kill(int signal);

 private:
  struct State;
  friend Result<RunOutput> run(const Context&, SpawnOptions, std::string_view, Capture, RunOutput*);
  // stderrToStdout: the child's stderr shares its stdout.
  static Result<Process> start(const SpawnOptions& options, bool stderrToStdout);
  explicit Process(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
  UniqueFd stdin_, stdout_, stderr_;
};

// Runs a child to its end: input is its whole stdin (the null device when
// there is none), its output is captured (options.in, out and err are not
// used) and it leads its own process group.
// When ctx ends first, the whole group is killed, the child reaped, and the
// context's error returned. A child that ends while something it started
// still holds its output open is not waited on past a short grace period.
// A child that exits with a failure is no error here: see status. When the
// run is cut short after the child started, `partial` (if given) receives
// the output captured until then and the status of the killed child.
Result<RunOutput> run(const Context& ctx, SpawnOptions options, std::string_view input,
                      Capture capture = Capture::Combined, RunOutput* partial = nullptr);

// Runs a child with input as its whole stdin and its stdout and stderr on
// the null device, and waits for that child alone: whatever it starts and
// leaves running (a clipboard owner, say) is neither waited for nor killed.
// When ctx ends first, the child is killed, reaped, and the context's error
// returned. A child that exits with a failure is no error here: see the status.
Result<ExitStatus> runFeeding(const Context& ctx, std::vector<std::string> argv, std::string_view input);

// The path of the executable a PATH search finds for name; a name with a
// slash is checked as it is. Relative PATH entries are skipped, so the
// working directory never decides what runs.
Result<std::string> findExecutable(std::string_view name);

// Writes to a closed pipe then fail with EPIPE instead of killing us.
void ignoreSigpipe();

}  // namespace ozmira::base
