#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace ozmira::testruntime {

// Runs tasks after a delay on one thread of its own; replies given a delay
// in the scenario are sent from here, so a slow reply holds up nothing else.
class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  void after(std::chrono::milliseconds delay, std::function<void()> task);
  // Drops the tasks not yet due and ends the thread.
  void stop();

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    Clock::time_point due;
    uint64_t order;  // keeps tasks due at the same time in the order given
    std::function<void()> task;
    bool operator>(const Entry& other) const { return due != other.due ? due > other.due : order > other.order; }
  };

  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> entries_;
  uint64_t nextOrder_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace ozmira::testruntime
