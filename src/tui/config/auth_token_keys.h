#pragma once

// The API token row's actions in the settings panel: copy, refresh and
// regenerate, the last only after a second, confirming press.

#include <optional>
#include <string_view>

#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// A status request with the token revealed, unless one is outstanding
// (then none): authTokenLoading is set for it.
term::Cmd requestAuthTokenStatus(Model& m);

// Enter on the token row: a confirmed regeneration, else a copy, else a
// status load to copy from, else the confirmation armed. Never looks at
// busy.
term::Cmd beginAuthTokenAction(Model& m);

// The token row's own keys, taken before the settings panel's while the
// token row is selected and neither an edit nor the search runs: the
// command when the key ends here, nothing when the panel takes it.
std::optional<term::Cmd> handleAuthTokenKeys(Model& m, std::string_view key);

}  // namespace ozmira::tui
