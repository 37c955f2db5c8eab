#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/record.h"
#include "client/config.h"

// Runtime profiles: the named runtimes the client can attach to, and which of
// them is active, kept in the profile file runtimes.json.
//
// Names compare case-insensitively after trimming. Every load and every save
// normalises the store (normalize), so a store read from the file always has
// named, reachable, distinct profiles and an active name that is one of them.
namespace ozmira::client {

// One connection profile: a management API reached directly, or a remote one
// reached through an SSH port forward when SSHHost is set.
struct Runtime {
  std::string Name;
  std::string APIBase;
  std::string APIToken;
  std::string SocketPath;
  std::string SSHHost;
  std::string SSHUser;
  int64_t SSHPort = 0;        // 0: 22
  int64_t RemoteAPIPort = 0;  // 0: 8000
  int64_t LocalPort = 0;      // 0: a free port at each tunnel start

  bool operator==(const Runtime&) const = default;

  int64_t EffectiveSSHPort() const { return SSHPort > 0 ? SSHPort : 22; }
  int64_t EffectiveRemoteAPIPort() const { return RemoteAPIPort > 0 ? RemoteAPIPort : 8000; }
  int64_t EffectiveLocalPort() const { return LocalPort > 0 ? LocalPort : 0; }

  bool UsesSSHTunnel() const;
  // "http://127.0.0.1:" and the local port, else the remote API port, else 8000.
  std::string TunnelAPIBase() const;
  // "user@host", or the host alone without a user.
  std::string SSHTarget() const;
  // The one-line summary shown under the profile's name.
  std::string DisplayMeta() const;
};

inline constexpr auto jsonFields(std::type_identity<Runtime>) {
  using base::json::Empty;
  using base::json::field;
  return std::tuple{
      field("name", &Runtime::Name),
      field("api_base", &Runtime::APIBase),
      field("api_token", &Runtime::APIToken, Empty::LeftOut),
      field("socket_path", &Runtime::SocketPath, Empty::LeftOut),
      field("ssh_host", &Runtime::SSHHost, Empty::LeftOut),
      field("ssh_user", &Runtime::SSHUser, Empty::LeftOut),
      field("ssh_port", &Runtime::SSHPort, Empty::LeftOut),
      field("remote_api_port", &Runtime::RemoteAPIPort, Empty::LeftOut),
      field("local_port", &Runtime::LocalPort, Empty::LeftOut),
  };
}

// The profile's texts trimmed, negative ports as 0, and a tunnelled profile
// without an API base given its TunnelAPIBase.
Runtime normalizeRuntime(Runtime runtime);

// The content of the profile file. The operations change memory only; the
// callers read the file, change the store and write it back.
struct RuntimeStore {
  std::string Active;
  std::vector<Runtime> Runtimes;

  bool operator==(const RuntimeStore&) const = default;

  // A copy of the first profile whose name matches, ignoring case.
  std::optional<Runtime> Get(std::string_view name) const;
  std::optional<Runtime> ActiveRuntime() const;
  std::vector<Runtime> List() const { return Runtimes; }
  // Copies the active profile's API base and token into config, and its
  // socket path when it has one; without an active profile nothing changes.
  void ApplyToConfig(Config* config) const;

  void normalize();
  // Replaces the profile of the same name in place, or appends it; the first
  // profile added becomes the active one.
  base::Result<> Add(const Runtime& runtime);
  base::Result<> Remove(std::string_view name);
  base::Result<> SetActive(std::string_view name);
};

inline constexpr auto jsonFields(std::type_identity<RuntimeStore>) {
  using base::json::field;
  return std::tuple{field("active", &RuntimeStore::Active), field("runtimes", &RuntimeStore::Runtimes)};
}

// Seeds an empty store with the profile "local" made from config, active.
void EnsureLocalRuntime(RuntimeStore* store, const Config& config);

// The profile a configuration was made from: the active one when the
// configuration holds its API base and token (the environment and the flags
// changed neither), "local" when the store holds no profile (the in-memory
// one EnsureLocalRuntime makes comes from the configuration itself), else
// empty.
std::string ConfigProfileName(const RuntimeStore& store, const Config& config);

// The first text that is not blank, trimmed; empty when all are blank.
std::string firstNonEmptyString(std::initializer_list<std::string_view> texts);

// runtimes.json in the folder "code" of the data directory under home.
std::string runtimesPathUnder(std::string_view home);
// runtimesPathUnder the user's home directory (relative when it is unknown).
std::string DefaultRuntimesPath();

// Reads, decodes and normalises the profile file (a blank path means the
// default one). A missing file is an empty store; any other read or decoding
// error is returned as it is.
base::Result<RuntimeStore> LoadRuntimeStore(std::string_view path);

// Writes a normalised copy of store to the file (a blank path means the
// default one) whole, with two-space indentation and a final line feed, mode
// 0600 in a folder created with mode 0700. An existing file that cannot be
// read or decoded is left alone and the save fails, so profiles that could
// not be loaded are never overwritten. A path that is a symbolic link stays
// one: the file its chain of links ends in is written (and created when the
// link dangles).
base::Result<> SaveRuntimeStore(std::string_view path, const RuntimeStore& store);

}  // namespace ozmira::client
