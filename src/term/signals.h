#pragma once

// Signals while a program runs. Interrupt, termination, hang-up and window
// size changes are noted on a pipe the loop polls; a crash (segmentation
// fault, bus error, illegal instruction, arithmetic fault, abort, quit)
// first restores the terminal, then goes on to the handler that was there
// before. Every other signal whose default action ends the process (user
// signals, timers, resource limits, real-time signals, ...) restores the
// terminal and then ends the process by that default action, unless the
// program ignores or handles it itself. The handlers run on the thread's
// alternate stack where it has one (see AltSignalStack). Only one
// SignalWatch may exist at a time.

#include <memory>
#include <vector>

#include "base/error.h"

namespace ozmira::term {

class SignalWatch {
 public:
  static base::Result<std::unique_ptr<SignalWatch>> install();
  ~SignalWatch();  // puts the previous handlers back
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable when a watched signal arrived.
  int fd() const { return readFd_; }

  // The watched signals that arrived since the last call, in order.
  std::vector<int> take();

 private:
  SignalWatch(int readFd, int writeFd) : readFd_(readFd), writeFd_(writeFd) {}
  int readFd_;
  int writeFd_;
};

}  // namespace ozmira::term
