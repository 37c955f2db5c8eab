#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/process.h"

namespace ozmira::client {

// One running ssh process of a port forward, with the watcher that waits for
// it. The watcher reaps the process the moment it ends and records that, so
// ended() is always current and never blocks. Neither the watcher nor the
// end of this object stops the process: a forward outlives the client.
class TunnelProcess {
 public:
  // Starts argv with every standard stream on the null device, in our own
  // process group, and its watcher.
  static base::Result<std::shared_ptr<TunnelProcess>> start(const std::vector<std::string>& argv);

  TunnelProcess(const TunnelProcess&) = delete;
  TunnelProcess& operator=(const TunnelProcess&) = delete;

  pid_t pid() const { return process_->pid(); }
  // True once the process has ended and been reaped.
  bool ended() const { return ended_.load(std::memory_order_acquire); }
  // Sends the kill signal (unless it has ended already) and returns once the
  // watcher has reaped the process.
  void killAndReap();

 private:
  explicit TunnelProcess(const base::SpawnOptions& options);
  void watch();

  // Holds the spawn's result in place: a Process is not moved out of it.
  base::Result<base::Process> process_;
  std::atomic<bool> ended_{false};
  std::mutex mu_;  // pairs with endedCv_ for killAndReap's wait
  std::condition_variable endedCv_;
};

}  // namespace ozmira::client
