#include "client/tunnel_process.h"

#include <signal.h>

#include <system_error>
#include <thread>

namespace ozmira::client {

TunnelProcess::TunnelProcess(const base::SpawnOptions& options) : process_(base::Process::spawn(options)) {}

base::Result<std::shared_ptr<TunnelProcess>> TunnelProcess::start(const std::vector<std::string>& argv) {
  base::SpawnOptions options;
  options.argv = argv;
  options.in = base::Stdio::null();
  options.out = base::Stdio::null();
  options.err = base::Stdio::null();
  std::shared_ptr<TunnelProcess> tunnel(new TunnelProcess(options));
  if (!tunnel->process_) return base::fail(tunnel->process_.error());
  try {
    // The watcher holds its own reference: it may outlive every table entry.
    std::thread([tunnel] { tunnel->watch(); }).detach();
  } catch (const std::system_error& error) {
    (void)tunnel->process_->kill(SIGKILL);
    (void)tunnel->process_->wait();
    return base::fail(std::string("watch process: ") + error.what());
  }
  return tunnel;
}

void TunnelProcess::watch() {
  // A failed wait leaves nothing to watch: the process counts as ended.
  (void)process_->wait();
  {
    std::lock_guard guard(mu_);
    ended_.store(true, std::memory_order_release);
  }
  endedCv_.notify_all();
}

void TunnelProcess::killAndReap() {
  // Fails harmlessly when the watcher has reaped the process already.
  (void)process_->kill(SIGKILL);
  std::unique_lock lock(mu_);
  endedCv_.wait(lock, [this] { return ended(); });
}

}  // namespace ozmira::client
