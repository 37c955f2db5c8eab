#include "term/workers.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "term/alt_signal_stack.h"

namespace ozmira::term {

// Shared with the workers, which outlive the Workers that started them
// while they finish a job.
struct Workers::State {
  std::mutex mu;
  std::condition_variable ready;
  std::deque<std::move_only_function<void()>> jobs;
  size_t idle = 0;  // workers waiting for a job and not yet promised one
  bool closed = false;
};

Workers::Workers() : state_(std::make_shared<State>()) {}

Workers::~Workers() {
  {
    std::lock_guard lock(state_->mu);
    state_->closed = true;
  }
  state_->ready.notify_all();
}

void Workers::run(std::move_only_function<void()> job) {
  std::unique_lock lock(state_->mu);
  state_->jobs.push_back(std::move(job));
  if (state_->idle > 0) {
    --state_->idle;
    lock.unlock();
    state_->ready.notify_one();
    return;
  }
  lock.unlock();
  std::thread(serve, state_).detach();
}

void Workers::serve(std::shared_ptr<State> state) {
  AltSignalStack crashStack;
  std::unique_lock lock(state->mu);
  while (true) {
    state->ready.wait(lock, [&] { return state->closed || !state->jobs.empty(); });
    if (state->jobs.empty()) return;
    std::move_only_function<void()> job = std::move(state->jobs.front());
    state->jobs.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // what it captured goes before the worker waits again
    lock.lock();
    ++state->idle;
  }
}

}  // namespace ozmira::term
