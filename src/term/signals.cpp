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

std::atomic<int> pipeWrite{-1};
// The handlers in place before install(), by signal number.
struct sigaction previous[NSIG];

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

  struct sigaction crash {};
  crash.sa_sigaction = onCrash;
  crash.sa_flags = SA_SIGINFO;
  sigemptyset(&crash.sa_mask);
  for (int sig : kCrashes) ::sigaction(sig, &crash, &previous[sig]);
  return watch;
}

SignalWatch::~SignalWatch() {
  for (int sig : kWatched) ::sigaction(sig, &previous[sig], nullptr);
  for (int sig : kCrashes) ::sigaction(sig, &previous[sig], nullptr);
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
