/*
 * Keeps the named runtime profiles in memory and moves them to and from a JSON file. Loading
 * decodes the file and then normalises the store; saving normalises a copy, checks that the
 * present file is readable and replaces it atomically. Lookup, adding and removing share one
 * trimmed, lower-case key, which is why "Dev" and " dev " are the same profile. The active profile
 * is held by name, not by index, so each change to the list has to keep that name valid.
 */
#include "client/runtime_store.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/files.h"
#include "base/format.h"

namespace ozmira::client {

namespace {

// Used by EnsureLocalRuntime when the configuration has a blank API base.
constexpr std::string_view kLocalAPIBase = "http://127.0.0.1:8000";

std::string trimmed(std::string_view text) { return std::string(base::trimSpace(text)); }

// The key names are compared by.
std::string nameKey(std::string_view name) { return base::toLower(base::trimSpace(name)); }

// Only a wholly blank path is replaced; any other is passed on untrimmed, since spaces can belong
// to a file name.
std::string blankMeansDefault(std::string_view path) {
  return base::trimSpace(path).empty() ? DefaultRuntimesPath() : std::string(path);
}

}  // namespace

bool Runtime::UsesSSHTunnel() const { return !base::trimSpace(SSHHost).empty(); }

// The local port wins because that is the near end of the forward. With local 0 and remote 9000
// the result ends in 9000; with both 0 it ends in 8000.
std::string Runtime::TunnelAPIBase() const {
  int64_t port = LocalPort > 0 ? LocalPort : EffectiveRemoteAPIPort();
  return fmt::format("http://127.0.0.1:{}", port);
}

// An empty host is not checked for: user "me" without a host gives "me@". Ask UsesSSHTunnel first.
std::string Runtime::SSHTarget() const {
  std::string host = trimmed(SSHHost);
  std::string user = trimmed(SSHUser);
  return user.empty() ? host : user + "@" + host;
}

// Blank parts are skipped so that no separator stands alone. The token part is the exception: it
// is present in either case, and shows only whether a token is set, not its text.
std::string Runtime::DisplayMeta() const {
  std::vector<std::string> parts;
  if (std::string base = trimmed(APIBase); !base.empty()) parts.push_back(base);
  if (UsesSSHTunnel()) parts.push_back(fmt::format("ssh {} → {}", SSHTarget(), EffectiveRemoteAPIPort()));
  parts.push_back(base::trimSpace(APIToken).empty() ? "no token" : "token");
  if (std::string socket = trimmed(SocketPath); !socket.empty()) parts.push_back(socket);
  return fmt::format("{}", fmt::join(parts, " · "));
}

// Trimming has to come first, because the tunnel rule at the end tests for an empty API base and a
// base of spaces must count as empty. An API base that was given is kept even for a tunnelled
// profile.
Runtime normalizeRuntime(Runtime runtime) {
  for (std::string Runtime::*text : {&Runtime::Name, &Runtime::APIBase, &Runtime::APIToken, &Runtime::SocketPath,
                                     &Runtime::SSHHost, &Runtime::SSHUser}) {
    runtime.*text = trimmed(runtime.*text);
  }
  for (int64_t Runtime::*port : {&Runtime::SSHPort, &Runtime::RemoteAPIPort, &Runtime::LocalPort}) {
    if (runtime.*port < 0) runtime.*port = 0;
  }
  if (runtime.UsesSSHTunnel() && runtime.APIBase.empty()) runtime.APIBase = runtime.TunnelAPIBase();
  return runtime;
}

std::optional<Runtime> RuntimeStore::Get(std::string_view name) const {
  std::string key = nameKey(name);
  // Without this, a blank name would match a stored profile whose own name is blank.
  if (key.empty()) return std::nullopt;
  for (const Runtime& runtime : Runtimes) {
    if (nameKey(runtime.Name) == key) return runtime;
  }
  return std::nullopt;
}

std::optional<Runtime> RuntimeStore::ActiveRuntime() const {
  if (Active.empty()) return std::nullopt;
  return Get(Active);
}

// The token is copied even when empty, so a token meant for another runtime does not stay in the
// configuration. A blank socket path leaves the configured one alone.
void RuntimeStore::ApplyToConfig(Config* config) const {
  if (!config) return;
  auto active = ActiveRuntime();
  if (!active) return;
  config->APIBase = active->APIBase;
  config->APIToken = active->APIToken;
  if (!base::trimSpace(active->SocketPath).empty()) config->SocketPath = active->SocketPath;
}

// Drops profiles without a name or base, then later repeats of a name, keeping file order. The
// active name is checked only after the list is final, since its profile may be among those
// dropped; it then falls to the first one kept.
void RuntimeStore::normalize() {
  std::vector<Runtime> kept;
  for (const Runtime& stored : Runtimes) {
    Runtime runtime = normalizeRuntime(stored);
    if (runtime.Name.empty() || runtime.APIBase.empty()) continue;
    bool repeated = false;
    for (const Runtime& earlier : kept) repeated = repeated || nameKey(earlier.Name) == nameKey(runtime.Name);
    if (!repeated) kept.push_back(std::move(runtime));
  }
  Runtimes = std::move(kept);
  Active = trimmed(Active);
  // A match that differs in case is enough, so Active may keep a spelling other than the
  // profile's.
  if (!Active.empty() && !Get(Active)) Active.clear();
  if (Active.empty() && !Runtimes.empty()) Active = Runtimes.front().Name;
}

base::Result<> RuntimeStore::Add(const Runtime& given) {
  Runtime runtime = normalizeRuntime(given);
  if (runtime.Name.empty()) return base::fail("runtime name is required");
  // A tunnelled profile has been given its API base by now.
  if (runtime.APIBase.empty()) {
    return base::fail("runtime api_base is required (or set ssh_host for tunnelled remotes)");
  }
  // Copied because runtime is moved from before the name is needed for Active.
  std::string name = runtime.Name;
  std::string key = nameKey(name);
  auto same = std::find_if(Runtimes.begin(), Runtimes.end(),
                           [&](const Runtime& stored) { return nameKey(stored.Name) == key; });
  if (same != Runtimes.end()) {
    *same = std::move(runtime);
  } else {
    Runtimes.push_back(std::move(runtime));
  }
  if (Active.empty()) Active = name;
  return {};
}

// An active profile can go only when it is the last one. With "Dev" active beside "prod", removing
// "dev" is refused and nothing changes.
base::Result<> RuntimeStore::Remove(std::string_view name) {
  std::string wanted = trimmed(name);
  if (wanted.empty()) return base::fail("runtime name is required");
  std::string key = nameKey(wanted);
  auto found = std::find_if(Runtimes.begin(), Runtimes.end(),
                            [&](const Runtime& stored) { return nameKey(stored.Name) == key; });
  if (found == Runtimes.end()) return base::fail(fmt::format("runtime {} not found", base::quote(wanted)));
  bool active = nameKey(Active) == key;
  if (active && Runtimes.size() > 1) {
    return base::fail(fmt::format("cannot remove active runtime {}; switch first with /runtime use <name>",
                                  base::quote(found->Name)));
  }
  Runtimes.erase(found);
  // Only the last profile can be removed while active, so none is left.
  if (active) Active.clear();
  return {};
}

base::Result<> RuntimeStore::SetActive(std::string_view name) {
  auto found = Get(name);
  if (!found) return base::fail(fmt::format("runtime {} not found", base::quote(base::trimSpace(name))));
  // Stores the profile's own spelling, not the caller's.
  Active = found->Name;
  return {};
}

void EnsureLocalRuntime(RuntimeStore* store, const Config& config) {
  if (!store || !store->Runtimes.empty()) return;
  Runtime local;
  local.Name = "local";
  local.APIBase = firstNonEmptyString({config.APIBase, kLocalAPIBase});
  local.APIToken = config.APIToken;
  local.SocketPath = config.SocketPath;
  // Named and with an API base, so it cannot be refused.
  static_cast<void>(store->Add(local));
}

// The match is exact, without trimming: a configuration whose token was replaced by a flag no
// longer belongs to the profile, and the result is empty.
std::string ConfigProfileName(const RuntimeStore& store, const Config& config) {
  if (store.Runtimes.empty()) return "local";
  const std::optional<Runtime> active = store.ActiveRuntime();
  if (!active || active->APIBase != config.APIBase || active->APIToken != config.APIToken) return "";
  return active->Name;
}

std::string firstNonEmptyString(std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) {
    if (auto t = base::trimSpace(text); !t.empty()) return std::string(t);
  }
  return "";
}

std::string runtimesPathUnder(std::string_view home) { return dataDirPath(home, "code/runtimes.json"); }

std::string DefaultRuntimesPath() { return runtimesPathUnder(base::homeDir().value_or("")); }

namespace {

// The store in path, or the reason it cannot be had; a missing file is an
// empty store.
base::Result<RuntimeStore> readRuntimeStore(const std::string& path) {
  auto text = base::readFile(path);
  if (!text) {
    if (text.error().is(base::ErrorKind::NotExist)) return RuntimeStore{};
    return base::fail(text.error());
  }
  return base::json::decodeText<RuntimeStore>(*text);
}

}  // namespace

base::Result<RuntimeStore> LoadRuntimeStore(std::string_view given) {
  auto store = readRuntimeStore(blankMeansDefault(given));
  // Only a store that was read is normalised; an error passes through with its text intact.
  if (store) store->normalize();
  return store;
}

base::Result<> SaveRuntimeStore(std::string_view given, const RuntimeStore& store) {
  std::string path = blankMeansDefault(given);
  // Normalising a copy leaves the caller's store as it was.
  RuntimeStore copy = store;
  copy.normalize();
  // A file that cannot be read never reached the store being saved: writing
  // over it would wipe the profiles it holds.
  if (auto existing = readRuntimeStore(path); !existing) {
    return base::fail(existing.error().wrap(fmt::format("not overwriting unreadable profile file {}", path)));
  }
  // A profile file linked in from elsewhere stays linked: the file the link
  // ends in is the one replaced.
  auto file = base::followLinks(path);
  if (!file) return base::fail(file.error());
  // The folder is that of the resolved file, so a link's target folder is created, not the link's
  // own.
  if (auto made = base::makeDirs(base::parentDir(*file), 0700); !made) return made;
  std::string text = base::json::encode(copy, 2) + "\n";
  // The file holds API tokens: it ends with mode 0600 even when it was looser.
  return base::writeFileAtomic(*file, text, 0600);
}

}  // namespace ozmira::client
