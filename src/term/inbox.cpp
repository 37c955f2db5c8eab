/*
 * Passes messages through a locked queue and writes a pipe byte when the queue stops being empty,
 * which wakes a poll.
 */
#include "term/inbox.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ozmira::term {

base::Result<std::shared_ptr<Inbox>> Inbox::create() {
  int fds[2];
  // Non-blocking, so the read loop in drain() ends on an empty pipe instead of waiting.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return base::fail(base::errnoError("inbox pipe", errno));
  return std::shared_ptr<Inbox>(new Inbox(fds[0], fds[1]));
}

Inbox::~Inbox() {
  ::close(readFd_);
  ::close(writeFd_);
}

void Inbox::post(Msg msg) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  const bool wasEmpty = queue_.empty();
  queue_.push_back(std::move(msg));
  // One byte marks a non-empty queue; drain() takes it back.
  if (wasEmpty) {
    const char byte = 1;
    (void)::write(writeFd_, &byte, 1);
  }
}

std::deque<Msg> Inbox::drain() {
  std::lock_guard lock(mutex_);
  char buf[16];
  while (::read(readFd_, buf, sizeof buf) > 0) {
  }
  // Emptied under the same lock as the pipe, so the next post sees an empty queue and writes
  // again.
  return std::exchange(queue_, {});
}

void Inbox::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  queue_.clear();
}

}  // namespace ozmira::term
