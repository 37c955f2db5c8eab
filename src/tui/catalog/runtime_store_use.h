#pragma once

// The interface's copy of the runtime profile file: re-read before every
// read or change of it, changed through the store's operations and written
// back whole, with the attach settings (API base, token, socket) kept in
// step with the active profile.

#include <optional>
#include <string>
#include <string_view>

#include "client/runtime_store.h"
#include "term/cmd.h"
#include "tui/state/model.h"
#include "tui/state/runtime_store_reload.h"

namespace ozmira::tui {

inline constexpr std::string_view kDefaultRuntimeAPIBase = "http://127.0.0.1:8000";

// ~/.ozmira/run/ozmira-code.sock; relative when the home is unknown.
std::string defaultOzmiraCodeSocket();


// runtimeIndex inside the list (0 when empty).
void clampRuntimeSelection(Model& m);

// The profile at runtimeIndex, when the index is inside the list.
std::optional<client::Runtime> selectedRuntime(const Model& m);

// Deletes the profile and stops its SSH tunnel, then saves. A refusal or a
// failed save is reported and nothing more happens: the selection stays.
void removeRuntime(Model& m, std::string_view name);

// Adds or replaces the profile and saves; then the runtime panel with the
// profile selected and "Added runtime <name> · <meta>". With `use`, the
// profile's use (health check, then switch) starts at once.
term::Cmd saveRuntimeEntry(Model& m, const client::Runtime& runtime, bool use);

}  // namespace ozmira::tui
