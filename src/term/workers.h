#pragma once

// The threads a program's commands run on, kept for reuse: a job starts at
// once on an idle worker, or on a new one when every worker is busy, so no
// job ever waits for another. A thread of its own per job would cost more
// than most jobs (a stack, an alternate signal stack and, under sanitizers,
// their shadow memory), paid once per event in a burst of events.

#include <functional>
#include <memory>

namespace ozmira::term {

class Workers {
 public:
  Workers();
  // Idle workers end at once, busy ones after their job; nothing waits.
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void run(std::move_only_function<void()> job);

 private:
  struct State;
  static void serve(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
};

}  // namespace ozmira::term
