#pragma once

// An alternate stack for the signal handlers of the calling thread, so the
// crash handler still runs after the thread has used up its own stack. A
// thread that already has one (sanitizers give every thread theirs) keeps
// it. Made and destroyed on the same thread.

#include <cstddef>

namespace ozmira::term {

class AltSignalStack {
 public:
  AltSignalStack();
  ~AltSignalStack();
  AltSignalStack(const AltSignalStack&) = delete;
  AltSignalStack& operator=(const AltSignalStack&) = delete;

 private:
  void* stack_ = nullptr;  // ours, when the thread had none
};

}  // namespace ozmira::term
