#include "term/signals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "term/terminal.h"

namespace ozmira::term {
namespace {

constexpr std::array<int, 4> kWatched = {SIGINT, SIGTERM, SIGHUP, SIGWINCH};
constexpr std::array<int, 6> kCrashes = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGQUIT};
// The other signals whose default action ends the process on Linux (the
// real-time ones too, below).
constexpr std::array<int, 13> kFatal = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
                                        SIGIO, SIGSYS, SIGTRAP, SIGSTKFLT, SIGPWR, SIGPIPE};

std::atomic<int> pipeWrite{-1};
// The handlers in place before install(), by signal number.
struct sigaction previous[NSIG];
// The fatal signals given our handler: those left at their default action.
bool fatalHandled[NSIG];

// Every fatal signal: kFatal and the real-time signals.
std::vector<int> fatalSignals() {
  std::vector<int> out(kFatal.begin(), kFatal.end());
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) out.push_back(sig);
  return out;
}

void onWatched(int sig) {
  const int saved = errno;
  const int fd = pipeWrite.load();
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(sig);
    (void)::write(fd, &byte, 1);
  }
  errno = saved;
}

void onCrash(int sig, siginfo_t* info, void*) {
  restoreTerminalAfterCrash();
  ::sigaction(sig, &previous[sig], nullptr);
  // A fault repeats when the handler returns and reaches the previous
  // handler then; a signal that was sent is sent again.
  if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

// Restores the terminal, then ends the process by the signal's default
// action once the handler returns, so the exit status tells the signal.
void onFatal(int sig) {
  restoreTerminalAfterCrash();
  ::sigaction(sig, &previous[sig], nullptr);  // the default action
  ::raise(sig);
}

}  // namespace

base::Result<std::unique_ptr<SignalWatch>> SignalWatch::install() {
  if (pipeWrite.load() >= 0) return base::fail("signals are already watched");
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return base::fail(base::errnoError("signal pipe", errno));
  std::unique_ptr<SignalWatch> watch(new SignalWatch(fds[0], fds[1]));
  pipeWrite.store(fds[1]);

  struct sigaction watched {};
  watched.sa_handler = onWatched;
  watched.sa_flags = SA_RESTART;
  sigemptyset(&watched.sa_mask);
  for (int sig : kWatched) ::sigaction(sig, &watched, &previous[sig]);

  // On the alternate stack, as a stack overflow leaves none to run on.
  struct sigaction crash {};
  crash.sa_sigaction = onCrash;
  crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&crash.sa_mask);
  for (int sig : kCrashes) ::sigaction(sig, &crash, &previous[sig]);

  // A fatal signal the program ignores or handles itself stays so.
  struct sigaction fatal {};
  fatal.sa_handler = onFatal;
  fatal.sa_flags = SA_ONSTACK;
  sigemptyset(&fatal.sa_mask);
  for (int sig : fatalSignals()) {
    fatalHandled[sig] = ::sigaction(sig, nullptr, &previous[sig]) == 0 && previous[sig].sa_handler == SIG_DFL;
    if (fatalHandled[sig]) ::sigaction(sig, &fatal, nullptr);
  }
  return watch;
}

SignalWatch::~SignalWatch() {
  for (int sig : kWatched) ::sigaction(sig, &previous[sig], nullptr);
  for (int sig : kCrashes) ::sigaction(sig, &previous[sig], nullptr);
  for (int sig : fatalSignals()) {
    if (fatalHandled[sig]) ::sigaction(sig, &previous[sig], nullptr);
    fatalHandled[sig] = false;
  }
  pipeWrite.store(-1);
  ::close(readFd_);
  ::close(writeFd_);
}

std::vector<int> SignalWatch::take() {
  std::vector<int> out;
  unsigned char buf[64];
  while (true) {
    const ssize_t n = ::read(readFd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

}  // namespace ozmira::term
