#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "protocol/records_catalog.h"

// The fixed catalogue of model purposes the client knows.
namespace ozmira::protocol {

// The 17 purposes in their fixed order, without current models; a new list
// on every call.
std::vector<ModelPurpose> SupportedModelPurposes();

// The canonical purpose named by text (trimmed, lower-cased): blank text is
// "brain_thinking", a canonical name or an alias gives its purpose, anything
// else gives "".
std::string NormalizeModelPurpose(std::string_view text);

// The word slash commands use for the purpose text names, or "".
std::string ModelPurposeCommandName(std::string_view text);

}  // namespace ozmira::protocol
