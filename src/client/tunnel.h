#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/context.h"
#include "base/error.h"
#include "base/time.h"
#include "client/runtime_store.h"
#include "client/tunnel_process.h"

// SSH port forwards for tunnelled runtime profiles: one ssh process per
// profile forwards a port of 127.0.0.1 here to the management API port on
// the remote host's loopback address, and the client then talks to
// "http://127.0.0.1:<local port>" as if the runtime were local.
namespace ozmira::client {

// One forward. Name, LocalPort, Remote and started never change after the
// tunnel is recorded, so a tunnel may be read from any thread.
struct SSHTunnel {
  std::string Name;       // the profile name, trimmed, in its own letter case
  int64_t LocalPort = 0;  // the local loopback port
  std::string Remote;     // the ssh target and the remote API port: "host:8000"
  std::shared_ptr<TunnelProcess> cmd;  // absent in the copies Status hands out
  base::Time started;

  // True while the ssh process runs; never blocks.
  bool alive() const { return cmd && !cmd->ended(); }
};

// What Ensure gives: the API base to use and, for a tunnelled profile, its
// tunnel.
struct EnsuredConnection {
  std::string URL;
  std::shared_ptr<const SSHTunnel> Tunnel;
};

// The table of running forwards, keyed by the profile name trimmed and
// lower-cased. One lock guards it and is held for the whole of a start (up
// to about 8.35 s), so two starts run one after the other and Status and
// Stop wait for a start to finish.
class RuntimeTunnelManager {
 public:
  RuntimeTunnelManager(const RuntimeTunnelManager&) = delete;
  RuntimeTunnelManager& operator=(const RuntimeTunnelManager&) = delete;

  // A profile that is not tunnelled gives its cleaned API base and starts
  // nothing. A tunnelled one gives "http://127.0.0.1:<port>" of its live
  // tunnel, reused unchanged even when the profile's host or ports changed
  // since, or starts ssh and waits up to 8 s for the local port to answer.
  // The ssh process is not bound to ctx: it keeps running after ctx ends.
  base::Result<EnsuredConnection> Ensure(const base::Context& ctx, const Runtime& runtime);

  // A copy of the profile's tunnel (without its process) while it is alive.
  std::optional<SSHTunnel> Status(std::string_view name);

  // Drops the profile's tunnel, killing and reaping its ssh process; a name
  // without a tunnel changes nothing.
  void Stop(std::string_view name);

  const std::string& sshPath() const { return sshPath_; }

 private:
  friend std::unique_ptr<RuntimeTunnelManager> NewRuntimeTunnelManager(std::string_view sshPath);
  explicit RuntimeTunnelManager(std::string sshPath) : sshPath_(std::move(sshPath)) {}

  base::Result<EnsuredConnection> startLocked(const base::Context& ctx, const Runtime& runtime,
                                              const std::string& key);
  // The caller holds mu_.
  void dropLocked(std::string_view name);

  std::mutex mu_;
  std::map<std::string, std::shared_ptr<SSHTunnel>> tunnels_;
  const std::string sshPath_;
};

// A manager with an empty table running sshPath (trimmed; blank: "ssh",
// found on the search path).
std::unique_ptr<RuntimeTunnelManager> NewRuntimeTunnelManager(std::string_view sshPath);

// The process-wide table, running "ssh". It is never destroyed, and nothing
// stops its forwards when the client ends: their ssh processes outlive it.
RuntimeTunnelManager& DefaultTunnelManager();

// The API base URL to use for runtime: for a tunnelled profile the URL of
// its tunnel through manager (absent: DefaultTunnelManager), started or
// reused; for any other profile its API base, or "api_base is required".
base::Result<std::string> PrepareRuntimeConnection(const base::Context& ctx, RuntimeTunnelManager* manager,
                                                   const Runtime& runtime);

}  // namespace ozmira::client
