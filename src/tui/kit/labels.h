#pragma once

// Display names of chains and models. The runtime's texts in them are
// sanitised onto one line (sanitizeLabelText), so a label can be measured
// and drawn as it is.

#include <string>
#include <string_view>

#include "protocol/records.h"

namespace ozmira::tui {

// The first 8 bytes of an id, the whole id when shorter.
std::string shortID(std::string_view id);

// The title of rootSession, the session whose root chain this is (even an
// empty title); without one (null) the chain's purpose, clipped to 52
// cells; else "chain " and the short id.
std::string chainLabel(const protocol::Session* rootSession, const protocol::Chain& chain);

// The first non-blank of display name, model id and model key, else
// "model " and the numeric id.
std::string modelName(const protocol::Model& model);

// The first non-blank of channel name and provider, else "Provider".
std::string providerNameForModel(const protocol::Model& model);

// providerNameForModel, " / ", modelName.
std::string modelLabel(const protocol::Model& model);

}  // namespace ozmira::tui
