/*
 * Keeps each context's deadline, cancellation and callbacks in a State shared by its copies. A
 * child copies the earlier deadline when it is made and registers a callback with its parent, so
 * cancellation travels down one State at a time. Deadlines fire nothing: err and sleep compare
 * them with the clock. Each State has its own mutex, which is released while a callback runs.
 */
#include "base/context.h"

#include <thread>
#include <vector>

namespace ozmira::base {

struct Context::State {
  std::mutex mutex;
  std::optional<Clock::time_point> deadline;
  std::optional<Error> canceled;
  uint64_t nextId = 1;
  std::vector<std::pair<uint64_t, std::function<void()>>> callbacks;
  Registration parentLink;  // keeps this state subscribed to its parent's cancellation
  std::condition_variable sleepers;
  // The callback running now, outside the lock; unregistering it waits for
  // it to return, so nothing it touches is destroyed under it.
  uint64_t runningId = 0;
  std::thread::id runningThread;
  std::condition_variable callbackDone;

  // The first reason stays; later calls return at once. Callbacks run one by one in the order
  // registered, without the lock, so they may use this context or take other locks. None can be
  // added meanwhile, because onCancel runs its function directly once canceled is set.
  void cancel(Error reason) {
    std::unique_lock lock(mutex);
    if (canceled) return;
    canceled = std::move(reason);
    sleepers.notify_all();
    while (!callbacks.empty()) {
      auto [id, fn] = std::move(callbacks.front());
      callbacks.erase(callbacks.begin());
      runningId = id;
      runningThread = std::this_thread::get_id();
      lock.unlock();
      fn();
      lock.lock();
      runningId = 0;
      callbackDone.notify_all();
    }
  }
};

namespace {

Error deadlineError() { return Error("context deadline exceeded", ErrorKind::DeadlineExceeded); }
Error canceledError() { return Error("context canceled", ErrorKind::Canceled); }

}  // namespace

Context Context::background() { return Context(std::make_shared<State>()); }

Context Context::withDeadline(Clock::time_point deadline) const {
  auto child = std::make_shared<State>();
  auto parentDeadline = this->deadline();
  // A child can shorten its parent's deadline but not extend it: asking for 1 h under a parent
  // with 1 s left gives 1 s.
  child->deadline = parentDeadline && *parentDeadline < deadline ? *parentDeadline : deadline;
  // Held weakly, so the callback stored in the parent does not keep the child alive. If the parent
  // is already canceled, onCancel runs it at once and the child is returned canceled.
  std::weak_ptr<State> weak = child;
  child->parentLink = onCancel([weak] {
    if (auto state = weak.lock()) state->cancel(canceledError());
  });
  return Context(child);
}

Context Context::withTimeout(Clock::duration timeout) const {
  return withDeadline(Clock::now() + timeout);
}

std::pair<Context, std::function<void()>> Context::withCancel() const {
  auto child = std::make_shared<State>();
  child->deadline = deadline();
  std::weak_ptr<State> weak = child;
  child->parentLink = onCancel([weak] {
    if (auto state = weak.lock()) state->cancel(canceledError());
  });
  // Calling this after the last copy of the context is gone does nothing.
  auto cancel = [weak] {
    if (auto state = weak.lock()) state->cancel(canceledError());
  };
  return {Context(child), cancel};
}

std::optional<Clock::time_point> Context::deadline() const {
  std::lock_guard guard(state_->mutex);
  return state_->deadline;
}

std::optional<Error> Context::err() const {
  std::lock_guard guard(state_->mutex);
  // Cancellation is checked first, so it is reported even when the deadline has passed too.
  if (state_->canceled) return state_->canceled;
  if (state_->deadline && Clock::now() >= *state_->deadline) return deadlineError();
  return std::nullopt;
}

bool Context::done() const { return err().has_value(); }

Error Context::errOrDeadline() const {
  if (auto e = err()) return *e;
  return deadlineError();
}

Context::Registration Context::onCancel(std::function<void()> fn) const {
  std::unique_lock lock(state_->mutex);
  if (state_->canceled) {
    lock.unlock();
    fn();
    return Registration();
  }
  // Ids start at 1, which leaves 0 to mean a handle that holds nothing.
  uint64_t id = state_->nextId++;
  state_->callbacks.emplace_back(id, std::move(fn));
  return Registration(state_, id);
}

Context::Registration& Context::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    reset();
    state_ = std::move(other.state_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

Context::Registration::~Registration() { reset(); }

// Erasing stops a callback that has not begun; the wait below covers one running on another
// thread. The caller must therefore hold no lock the callback needs, or both would wait for ever.
void Context::Registration::reset() {
  auto state = state_.lock();
  if (!state || id_ == 0) return;
  std::unique_lock lock(state->mutex);
  std::erase_if(state->callbacks, [this](const auto& entry) { return entry.first == id_; });
  // A callback may drop its own registration (a child context released by
  // its parent's cancellation): that one must not wait for itself.
  if (state->runningThread != std::this_thread::get_id()) {
    state->callbackDone.wait(lock, [&] { return state->runningId != id_; });
  }
  id_ = 0;
}

Result<> Context::sleep(Clock::duration d) const {
  auto until = Clock::now() + d;
  std::unique_lock lock(state_->mutex);
  auto limit = state_->deadline && *state_->deadline < until ? *state_->deadline : until;
  state_->sleepers.wait_until(lock, limit, [&] { return state_->canceled.has_value(); });
  if (state_->canceled) return fail(*state_->canceled);
  // Only a deadline within the requested time counts: a 5 s sleep with 10 ms left fails, while a 1
  // ms sleep with an hour left succeeds.
  if (state_->deadline && Clock::now() >= *state_->deadline && *state_->deadline <= until) {
    return fail(deadlineError());
  }
  return {};
}

}  // namespace ozmira::base
