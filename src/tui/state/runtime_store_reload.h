#pragma once

// Re-reading the runtime profile file, which the runtimes panel defines:
// what the API token row uses to write a new token into a profile.

namespace ozmira::tui {

class Model;

// Re-reads the profile file. A file that cannot be read leaves an empty
// copy and the status "Failed to load runtimes: ..."; saving over it is
// refused by the store, so its profiles are never lost. An empty file gets
// the in-memory profile "local" from the attach settings.
void reloadRuntimeStore(Model& m);

}  // namespace ozmira::tui
