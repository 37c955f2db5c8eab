#pragma once

// The client's copy of the runtime's model catalog: completing what the
// runtime sent (providers derived from the models' channels, the purposes in
// catalogue order) and pointing the model-routes cursors at the current
// models.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.h"
#include "tui/kit/purpose_label.h"
#include "tui/state/catalog_queries.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Without providers, one provider per distinct non-zero channel of the
// models, in the models' order; a held provider list is never supplemented.
void ensureProviders(Model& m);

// The 17 canonical purposes in canonical order, each the held entry of that
// purpose when there is one (later duplicates win; empty label and
// description filled in; requires_vision always canonical), else the
// canonical entry. "brain_thinking" without a model takes `current`.
// Unknown purposes are dropped; modelPurposeIndex is clamped.
void ensureModelPurposes(Model& m);

// The provider and model cursors on the selected purpose's current model
// (0 when it has none or it is not listed).
void syncModelSelection(Model& m);

// The provider cursors of both panels and the model cursor kept inside
// their lists (0 for an empty one); the purpose cursor is left alone.
void clampCatalogSelection(Model& m);

// "openai compatible", "openai response", "anthropic message" for the three
// known protocols (compared trimmed and lower-cased); any other text as it is.
std::string providerTypeLabel(std::string_view protocol);

// The entry at modelPurposeIndex, when the index is inside the list.
std::optional<protocol::ModelPurpose> selectedModelPurpose(const Model& m);
// The selected purpose's current_model.
std::optional<protocol::Model> currentModelForSelectedPurpose(const Model& m);

// False only for a "tool_multimodal" entry and a model without vision.
bool modelSupportsPurpose(const protocol::ModelPurpose& purpose, const protocol::Model& model);
// modelSupportsPurpose for the selected purpose; true when none is selected.
bool modelSupportsSelectedPurpose(const Model& m, const protocol::Model& model);

// The enabled models of the selected provider that suit the selected
// purpose, in the order of `models`, narrowed by the model search text
// (trimmed, lower-cased) over display name, model id, model key and upstream
// id joined by blanks. Empty without a selected provider.
std::vector<protocol::Model> filteredModels(const Model& m);

// The entry of filteredModels at modelIndex, when the index is inside it.
std::optional<protocol::Model> selectedModel(const Model& m);

// Whether the selected purpose's current_model_id is the model's id.
bool modelSelectedForPurpose(const Model& m, const protocol::Model& model);

// The enabled models of the provider that suit the selected purpose; the
// search text does not narrow the count.
int64_t providerModelCount(const Model& m, uint64_t providerID);

// Rows each column of the model-routes panel shows for a panel `height`
// rows high, and the step of a page move: clamp(height - 12, 5, 16).
int modelPageRows(int height);

}  // namespace ozmira::tui
