/*
 * Resolves a runtime profile to the URL its API answers on, running an ssh port forward when the
 * profile needs one. PrepareRuntimeConnection sends tunnelled profiles through Ensure, which
 * reuses a live table entry or has startLocked launch ssh and poll the local port. Table lookups
 * go through tunnelKey, and the table is touched only with mu_ held. An entry whose ssh has died
 * stays until the next start replaces it or a drop removes it; until then Status treats it as
 * absent.
 */
#include "client/tunnel.h"

#include <fmt/format.h>

#include <chrono>
#include <vector>

#include "base/format.h"
#include "client/tunnel_ports.h"
#include "client/tunnel_target.h"

namespace ozmira::client {

namespace {

using namespace std::chrono_literals;

// How long a started ssh gets to open its local port, and the pause between
// two looks at it.
constexpr auto kReadyDeadline = 8s;
constexpr auto kReadyPause = 150ms;

// Folds spellings of one name together: " Lab " and "lab" both give "lab". Applying it to a
// finished key changes nothing, so dropLocked accepts keys and raw names alike.
std::string tunnelKey(std::string_view name) { return base::toLower(base::trimSpace(name)); }

std::string localURL(int64_t port) { return fmt::format("http://127.0.0.1:{}", port); }

std::vector<std::string> sshArguments(const std::string& program, const Runtime& runtime, int64_t localPort) {
  return {program,
          "-N",
          "-o", "BatchMode=yes",
          "-o", "ExitOnForwardFailure=yes",
          "-o", "ServerAliveInterval=30",
          "-o", "ServerAliveCountMax=3",
          "-L", fmt::format("{}:127.0.0.1:{}", localPort, runtime.EffectiveRemoteAPIPort()),
          "-p", fmt::format("{}", runtime.EffectiveSSHPort()),
          runtime.SSHTarget()};
}

}  // namespace

std::unique_ptr<RuntimeTunnelManager> NewRuntimeTunnelManager(std::string_view sshPath) {
  std::string path(base::trimSpace(sshPath));
  if (path.empty()) path = "ssh";
  // The constructor is private and open only to this friend, so std::make_unique could not call
  // it.
  return std::unique_ptr<RuntimeTunnelManager>(new RuntimeTunnelManager(std::move(path)));
}

RuntimeTunnelManager& DefaultTunnelManager() {
  // Never destroyed: the forwards and their watchers outlive the client's
  // static destructors.
  static RuntimeTunnelManager* const manager = NewRuntimeTunnelManager("").release();
  return *manager;
}

base::Result<EnsuredConnection> RuntimeTunnelManager::Ensure(const base::Context& ctx, const Runtime& given) {
  Runtime runtime = normalizeRuntime(given);
  if (!runtime.UsesSSHTunnel()) return EnsuredConnection{runtime.APIBase, nullptr};
  // Must come before the target reaches ssh's argument list, and after normalizeRuntime, because
  // the check takes the texts as they stand.
  if (auto checked = checkSSHTarget(runtime); !checked) return base::fail(checked.error());
  std::string key = tunnelKey(runtime.Name);
  std::lock_guard guard(mu_);
  // An entry whose process has ended falls through to a new start, which overwrites it under the
  // same key.
  if (auto found = tunnels_.find(key); found != tunnels_.end() && found->second->alive()) {
    return EnsuredConnection{localURL(found->second->LocalPort), found->second};
  }
  return startLocked(ctx, runtime, key);
}

base::Result<EnsuredConnection> RuntimeTunnelManager::startLocked(const base::Context& ctx, const Runtime& runtime,
                                                                  const std::string& key) {
  int64_t localPort = runtime.LocalPort;
  if (localPort <= 0) {
    auto picked = pickFreeLocalPort();
    if (!picked) return base::fail(picked.error());
    localPort = *picked;
  }
  std::string target = runtime.SSHTarget();
  auto process = TunnelProcess::start(sshArguments(sshPath_, runtime, localPort));
  if (!process) return base::fail(process.error().wrap("start ssh tunnel"));

  auto tunnel = std::make_shared<SSHTunnel>();
  tunnel->Name = runtime.Name;
  tunnel->LocalPort = localPort;
  tunnel->Remote = fmt::format("{}:{}", target, runtime.EffectiveRemoteAPIPort());
  tunnel->cmd = std::move(*process);
  tunnel->started = base::Time::now();
  // Recorded before it is ready so that each failure below can remove and kill it through
  // dropLocked. The lock is still held, so no other caller sees the unready entry.
  tunnels_[key] = tunnel;

  // Readiness is polled: ssh says nothing when its forward is up.
  auto deadline = base::Clock::now() + kReadyDeadline;
  while (true) {
    if (base::Clock::now() >= deadline) {
      dropLocked(key);
      return base::fail(fmt::format("timed out waiting for ssh tunnel on 127.0.0.1:{}", localPort));
    }
    // Looked at in each round, so a refused login is reported within a round or so instead of
    // after the full deadline.
    if (!tunnel->alive()) {
      dropLocked(key);
      return base::fail(fmt::format("ssh tunnel exited before ready (host {})", target));
    }
    if (portOpen("127.0.0.1", localPort)) return EnsuredConnection{localURL(localPort), tunnel};
    // When the sleep is cut short, ssh is killed too: a start that fails leaves neither a process
    // nor an entry behind.
    if (auto slept = ctx.sleep(kReadyPause); !slept) {
      dropLocked(key);
      return base::fail(slept.error());
    }
  }
}

std::optional<SSHTunnel> RuntimeTunnelManager::Status(std::string_view name) {
  std::lock_guard guard(mu_);
  auto found = tunnels_.find(tunnelKey(name));
  if (found == tunnels_.end() || !found->second->alive()) return std::nullopt;
  SSHTunnel copy = *found->second;
  // Without its process the copy's alive() is false, so a caller judges by whether a value came
  // back, not by alive().
  copy.cmd.reset();
  return copy;
}

void RuntimeTunnelManager::Stop(std::string_view name) {
  std::lock_guard guard(mu_);
  dropLocked(name);
}

void RuntimeTunnelManager::dropLocked(std::string_view name) {
  auto found = tunnels_.find(tunnelKey(name));
  if (found == tunnels_.end()) return;
  // Taken out of the map first, so the tunnel outlives the erase. The kill then waits for the
  // watcher to reap ssh, with mu_ still held.
  std::shared_ptr<SSHTunnel> tunnel = std::move(found->second);
  tunnels_.erase(found);
  if (tunnel->cmd) tunnel->cmd->killAndReap();
}

base::Result<std::string> PrepareRuntimeConnection(const base::Context& ctx, RuntimeTunnelManager* manager,
                                                   const Runtime& given) {
  Runtime runtime = normalizeRuntime(given);
  if (runtime.UsesSSHTunnel()) {
    auto ensured = (manager ? *manager : DefaultTunnelManager()).Ensure(ctx, runtime);
    if (!ensured) return base::fail(ensured.error());
    return ensured->URL;
  }
  if (runtime.APIBase.empty()) return base::fail("api_base is required");
  return runtime.APIBase;
}

}  // namespace ozmira::client
