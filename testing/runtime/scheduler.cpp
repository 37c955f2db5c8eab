/*
 * Runs queued tasks on one worker thread, the earliest due first; after() queues under the mutex
 * and wakes the worker, and stop() ends and joins it.
 */
#include "runtime/scheduler.h"

namespace ozmira::testruntime {

Scheduler::Scheduler() : thread_([this] { run(); }) {}

Scheduler::~Scheduler() { stop(); }

void Scheduler::after(std::chrono::milliseconds delay, std::function<void()> task) {
  {
    std::lock_guard guard(mutex_);
    entries_.push(Entry{Clock::now() + delay, nextOrder_++, std::move(task)});
  }
  wake_.notify_one();
}

void Scheduler::stop() {
  {
    std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void Scheduler::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (entries_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto due = entries_.top().due;
    if (Clock::now() < due) {
      // An earlier task may arrive meanwhile, so the loop looks at the top again after waking.
      wake_.wait_until(lock, due);
      continue;
    }
    auto task = entries_.top().task;
    entries_.pop();
    // Tasks run unlocked, so they can call after() without a deadlock.
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace ozmira::testruntime
