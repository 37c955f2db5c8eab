/*
 * Keeps the model's copy of the profile file in step with the disk and with the attach settings.
 * Adding and removing follow one path: reload, change the copy, save it whole, then update
 * selection and status, stopping at the first failure. Reloading first matters because the save
 * writes the entire list, and an outdated copy would undo changes made to the file since.
 */
#include "tui/catalog/runtime_store_use.h"

#include <algorithm>

#include "base/files.h"
#include "base/format.h"
#include "client/tunnel.h"
#include "tui/catalog/runtime_switch.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {
namespace {

bool saveStore(Model& m) {
  if (auto saved = client::SaveRuntimeStore(client::DefaultRuntimesPath(), m.runtimeStore); !saved) {
    reportFailure(m, "Save failed: " + saved.error().message(), {modeRuntime, modeRuntimeForm});
    return false;
  }
  return true;
}

bool sameName(std::string_view a, std::string_view b) {
  return base::toLower(base::trimSpace(a)) == base::toLower(base::trimSpace(b));
}

}  // namespace

std::string defaultOzmiraCodeSocket() {
  return base::joinPath(base::homeDir().value_or(""), ".ozmira/run/ozmira-code.sock");
}

void reloadRuntimeStore(Model& m) {
  auto loaded = client::LoadRuntimeStore(client::DefaultRuntimesPath());
  if (!loaded) {
    // The old copy is dropped so that the panel shows no outdated profiles; the attach settings
    // stay as they were.
    m.runtimeStore = {};
    reportFailure(m, "Failed to load runtimes: " + loaded.error().message(), {modeRuntime, modeRuntimeForm});
    return;
  }
  client::Config seed;
  seed.SocketPath = client::firstNonEmptyString({m.attachSocket, defaultOzmiraCodeSocket()});
  seed.APIBase = client::firstNonEmptyString({m.attachAPIBase, kDefaultRuntimeAPIBase});
  seed.APIToken = m.attachAPIToken;
  // Works on the loaded copy in memory; nothing is written until a later save.
  client::EnsureLocalRuntime(&*loaded, seed);
  m.runtimeStore = std::move(*loaded);
  if (m.runtimeStore.Active.empty()) return;
  if (auto active = m.runtimeStore.Get(m.runtimeStore.Active)) {
    m.attachAPIBase = active->APIBase;
    m.attachAPIToken = active->APIToken;
    // A blank socket keeps the current one, whereas the API base and token above are taken over
    // even when blank.
    if (!base::trimSpace(active->SocketPath).empty()) m.attachSocket = active->SocketPath;
  }
}

void clampRuntimeSelection(Model& m) {
  const auto n = static_cast<int64_t>(m.runtimeStore.Runtimes.size());
  // Zero profiles need their own case: std::clamp with an upper bound of -1 below 0 is undefined.
  m.runtimeIndex = n == 0 ? 0 : std::clamp<int64_t>(m.runtimeIndex, 0, n - 1);
}

std::optional<client::Runtime> selectedRuntime(const Model& m) {
  if (m.runtimeIndex < 0 || m.runtimeIndex >= static_cast<int64_t>(m.runtimeStore.Runtimes.size())) {
    return std::nullopt;
  }
  return m.runtimeStore.Runtimes[static_cast<size_t>(m.runtimeIndex)];
}

// The name must not point into m.runtimeStore, which the reload replaces. The tunnel is stopped
// after Remove has agreed, so a refused removal leaves it running.
void removeRuntime(Model& m, std::string_view name) {
  reloadRuntimeStore(m);
  if (auto removed = m.runtimeStore.Remove(name); !removed) {
    reportFailure(m, removed.error().message(), {modeRuntime, modeRuntimeForm});
    return;
  }
  client::DefaultTunnelManager().Stop(name);
  // Reporting the removal after a failed save would hide that the file
  // still holds the profile.
  if (!saveStore(m)) return;
  clampRuntimeSelection(m);
  m.status = "Removed runtime " + std::string(base::trimSpace(name));
}

term::Cmd saveRuntimeEntry(Model& m, const client::Runtime& runtime, bool use) {
  reloadRuntimeStore(m);
  if (auto added = m.runtimeStore.Add(runtime); !added) {
    reportFailure(m, added.error().message(), {modeRuntime, modeRuntimeForm});
    return {};
  }
  if (!saveStore(m)) return {};
  // Set once the save has succeeded; an earlier failure leaves the mode alone, so the form stays
  // open with its texts.
  m.mode = modeRuntime;
  reloadRuntimeStore(m);
  const auto& runtimes = m.runtimeStore.Runtimes;
  for (size_t i = 0; i < runtimes.size(); ++i) {
    // The stored name may differ from the given one in case or outer blanks, so an exact
    // comparison could miss the profile.
    if (sameName(runtimes[i].Name, runtime.Name)) {
      m.runtimeIndex = static_cast<int64_t>(i);
      break;
    }
  }
  m.status = "Added runtime " + runtime.Name + " · " + runtime.DisplayMeta();
  // Comes last because starting the use sets its own status over the "Added runtime" text.
  if (use) return useRuntime(m, runtime.Name);
  return {};
}

}  // namespace ozmira::tui
