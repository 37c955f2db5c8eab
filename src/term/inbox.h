#pragma once

// Messages from command workers to the loop: a locked queue plus a pipe
// that becomes readable when something was posted, so the loop can wait
// for messages, input and signals in one poll.

#include <deque>
#include <memory>
#include <mutex>

#include "base/error.h"
#include "term/msg.h"

namespace ozmira::term {

class Inbox {
 public:
  static base::Result<std::shared_ptr<Inbox>> create();
  ~Inbox();
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  // From any thread. Dropped once the inbox is closed.
  void post(Msg msg);

  // Everything posted so far, oldest first.
  std::deque<Msg> drain();

  // Stops accepting messages; what was queued is dropped.
  void close();

  // Readable while messages wait.
  int fd() const { return readFd_; }

 private:
  Inbox(int readFd, int writeFd) : readFd_(readFd), writeFd_(writeFd) {}

  std::mutex mutex_;
  std::deque<Msg> queue_;
  bool closed_ = false;
  int readFd_;
  int writeFd_;
};

}  // namespace ozmira::term
