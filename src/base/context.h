#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/error.h"

namespace ozmira::base {

using Clock = std::chrono::steady_clock;

// A deadline and a cancellation signal, derived from a parent: a child ends
// when its parent does, at its own deadline, or when it is canceled.
// Copies share one state; a Context is cheap to pass by value.
class Context {
 public:
  // A context that never ends.
  static Context background();

  Context withDeadline(Clock::time_point deadline) const;
  Context withTimeout(Clock::duration timeout) const;
  // A child context and the function that cancels it (and its children).
  std::pair<Context, std::function<void()>> withCancel() const;

  std::optional<Clock::time_point> deadline() const;
  bool done() const;
  // nullopt while running; else "context deadline exceeded" or "context canceled".
  std::optional<Error> err() const;
  // err(), or the deadline error when it is still running: for a wait that gave up.
  Error errOrDeadline() const;

  // Runs fn once when the context is canceled (not at a plain deadline, which
  // waiters observe through deadline()). Runs at once when already canceled.
  // The returned handle unregisters it when destroyed.
  class Registration;
  [[nodiscard]] Registration onCancel(std::function<void()> fn) const;

  // Waits on cv (with lock held) until pred() holds or the context ends.
  // Returns true when pred() held. The lock is released briefly on entry and
  // on exit. The lock's mutex must not be held by whoever cancels the context.
  template <typename Pred>
  bool wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Pred pred) const;

  // Sleeps for d, or until the context ends (then its error).
  Result<> sleep(Clock::duration d) const;

  struct State;

 private:
  explicit Context(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

class Context::Registration {
 public:
  Registration() = default;
  Registration(std::weak_ptr<State> state, uint64_t id) : state_(std::move(state)), id_(id) {}
  Registration(Registration&& other) noexcept { *this = std::move(other); }
  Registration& operator=(Registration&& other) noexcept;
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration();

 private:
  void reset();

  std::weak_ptr<State> state_;
  uint64_t id_ = 0;
};

template <typename Pred>
bool Context::wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Pred pred) const {
  std::mutex* mutex = lock.mutex();
  // The wake-up takes the caller's lock, so it is registered and unregistered
  // with the lock released: on a canceled context it runs at once, and
  // unregistering waits for a wake-up that is running.
  lock.unlock();
  auto registration = onCancel([mutex, &cv] {
    std::lock_guard guard(*mutex);
    cv.notify_all();
  });
  lock.lock();
  auto until = deadline();
  bool satisfied = true;
  while (!pred()) {
    if (done()) {
      satisfied = false;
      break;
    }
    if (until) {
      cv.wait_until(lock, *until);
    } else {
      cv.wait(lock);
    }
  }
  lock.unlock();
  registration = Registration();
  lock.lock();
  // pred() was checked under the lock; when the context ended, check it once
  // more so a result that came in meanwhile is not lost.
  return satisfied || pred();
}

}  // namespace ozmira::base
