#pragma once

// What the shell reads of the model catalog, which defines it: the provider
// highlighted in the model-routes panel, a purpose's held entry, whether a
// model can serve a purpose, and a model looked up with that provider first.

#include <functional>
#include <optional>
#include <string_view>

#include "protocol/records.h"

namespace ozmira::tui {

class Model;

// The entry at modelProviderIndex, when the index is inside the list.
std::optional<protocol::Provider> selectedModelProvider(const Model& m);

// The first held entry of modelPurposes for the purpose the text names
// (canonical name or alias, any case).
std::optional<protocol::ModelPurpose> modelPurposeByID(const Model& m, std::string_view purpose);

// False only when the purpose is "tool_multimodal" and the model has no
// vision.
bool modelSupportsPurpose(const protocol::Model& model, std::string_view purpose);

// The first held model passing the test that belongs to the provider
// highlighted in the model-routes panel, else the first of any provider;
// null when none passes.
const protocol::Model* firstModelPreferringSelectedProvider(const Model& m,
                                                           const std::function<bool(const protocol::Model&)>& test);

}  // namespace ozmira::tui
