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

  void cancel(Error reason) {
    std::vector<std::pair<uint64_t, std::function<void()>>> fire;
    {
      std::lock_guard guard(mutex);
      if (canceled) return;
      canceled = std::move(reason);
      fire.swap(callbacks);
    }
    sleepers.notify_all();
    for (auto& [id, fn] : fire) fn();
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
  child->deadline = parentDeadline && *parentDeadline < deadline ? *parentDeadline : deadline;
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

void Context::Registration::reset() {
  auto state = state_.lock();
  if (!state || id_ == 0) return;
  std::lock_guard guard(state->mutex);
  std::erase_if(state->callbacks, [this](const auto& entry) { return entry.first == id_; });
  id_ = 0;
}

Result<> Context::sleep(Clock::duration d) const {
  auto until = Clock::now() + d;
  std::unique_lock lock(state_->mutex);
  auto limit = state_->deadline && *state_->deadline < until ? *state_->deadline : until;
  state_->sleepers.wait_until(lock, limit, [&] { return state_->canceled.has_value(); });
  if (state_->canceled) return fail(*state_->canceled);
  if (state_->deadline && Clock::now() >= *state_->deadline && *state_->deadline <= until) {
    return fail(deadlineError());
  }
  return {};
}

}  // namespace ozmira::base
