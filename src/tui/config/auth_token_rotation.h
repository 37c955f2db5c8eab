#pragma once

// A regenerated API token taken into use: merged into the held status,
// made the attach token, and written into the runtime profile the live
// connection came from.

#include <optional>
#include <string>
#include <string_view>

#include "protocol/records.h"
#include "tui/state/model.h"

namespace ozmira::tui {

inline constexpr std::string_view kTokenSaveFailedPrefix = "Token regenerated but runtime save failed: ";
inline constexpr std::string_view kTokenNotSavedStatus =
    "API auth token regenerated · not saved to a runtime profile: the connection came from none · press c to copy";

// Merges a successful regeneration into authTokenStatus (the token itself
// is never kept there) and, for a non-blank token, adopts and saves it.
// The status that replaces the success text when the token could not be
// saved into a profile; nothing when it was (or there was no token).
std::optional<std::string> applyAuthTokenRotation(Model& m, const protocol::AuthTokenRegenerateResult& result);

// Writes the token into attachProfile, the profile the connection came
// from, makes it the active one and saves the profile file (mode 0600),
// then takes the attach settings from it. A file that cannot be read is
// left alone. The status to show when nothing was written.
std::optional<std::string> syncActiveRuntimeAPIToken(Model& m, std::string_view token);

}  // namespace ozmira::tui
