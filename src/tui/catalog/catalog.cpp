/*
 * Completes the catalog held in Model and works out what its cursors point at. The ensure
 * functions fill in providers and purposes; the queries start from modelPurposeIndex and
 * modelProviderIndex, narrow the models through filteredModels and apply modelIndex to that
 * narrowed list. modelIndex is therefore not a position in m.models, and a change of purpose,
 * provider or search text can change which model it names. Code that alters the lists or an outer
 * cursor has to settle the provider cursor before the model cursor.
 */
#include "tui/catalog/catalog.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/format.h"
#include "protocol/purposes.h"

namespace ozmira::tui {
namespace {

// An empty list is answered first, because std::clamp with an upper bound of -1 below the lower
// bound 0 is undefined.
int64_t clampIndex(int64_t index, size_t count) {
  if (count == 0) return 0;
  return std::clamp<int64_t>(index, 0, static_cast<int64_t>(count) - 1);
}

}  // namespace

std::string providerTypeLabel(std::string_view protocol) {
  const std::string key = base::toLower(base::trimSpace(protocol));
  if (key == "openai") return "openai compatible";
  if (key == "openai_responses") return "openai response";
  if (key == "anthropic") return "anthropic message";
  return std::string(protocol);
}

void ensureProviders(Model& m) {
  if (!m.providers.empty()) return;
  std::set<uint64_t> seen;
  for (const auto& model : m.models) {
    // Zero is tested before the insert, and a repeated channel fails the insert: channels 5, 5, 0,
    // 7 give providers 5 and 7, each described by its first model.
    if (model.ChannelID == 0 || !seen.insert(model.ChannelID).second) continue;
    std::string name(base::trimSpace(model.ChannelName));
    if (name.empty()) name = base::trimSpace(model.Provider);
    if (name.empty()) name = fmt::format("Provider {}", model.ChannelID);
    protocol::Provider provider;
    provider.ID = model.ChannelID;
    provider.Name = name;
    provider.Provider = name;
    provider.Type = providerTypeLabel(model.Protocol);
    provider.Protocol = model.Protocol;
    provider.Enabled = true;
    m.providers.push_back(std::move(provider));
  }
}

void ensureModelPurposes(Model& m) {
  // The map points into m.modelPurposes, so that vector must stay unchanged until the merged
  // result replaces it after the loop.
  std::map<std::string, const protocol::ModelPurpose*> held;
  for (const auto& entry : m.modelPurposes) held[entry.Purpose] = &entry;  // later entries win

  std::vector<protocol::ModelPurpose> result;
  for (auto canonical : protocol::SupportedModelPurposes()) {
    protocol::ModelPurpose entry = canonical;
    if (auto it = held.find(canonical.Purpose); it != held.end()) {
      entry = *it->second;
      if (entry.Label.empty()) entry.Label = canonical.Label;
      if (entry.Description.empty()) entry.Description = canonical.Description;
      entry.RequiresVision = canonical.RequiresVision;
    }
    // A held CurrentModelID that came without its model is overwritten too, which keeps the id and
    // the model in step.
    if (entry.Purpose == "brain_thinking" && !entry.CurrentModel && m.current) {
      entry.CurrentModel = *m.current;
      entry.CurrentModelID = m.current->ID;
    }
    result.push_back(std::move(entry));
  }
  m.modelPurposes = std::move(result);
  m.modelPurposeIndex = clampIndex(m.modelPurposeIndex, m.modelPurposes.size());
}

std::optional<protocol::ModelPurpose> selectedModelPurpose(const Model& m) {
  // The sign is tested before the cast, since a negative index would become a huge size_t.
  if (m.modelPurposeIndex < 0 || m.modelPurposeIndex >= static_cast<int64_t>(m.modelPurposes.size())) {
    return std::nullopt;
  }
  return m.modelPurposes[static_cast<size_t>(m.modelPurposeIndex)];
}

std::optional<protocol::Model> currentModelForSelectedPurpose(const Model& m) {
  auto purpose = selectedModelPurpose(m);
  if (!purpose) return std::nullopt;
  return purpose->CurrentModel;
}

std::optional<protocol::Provider> selectedModelProvider(const Model& m) {
  if (m.modelProviderIndex < 0 || m.modelProviderIndex >= static_cast<int64_t>(m.providers.size())) {
    return std::nullopt;
  }
  return m.providers[static_cast<size_t>(m.modelProviderIndex)];
}

std::optional<protocol::ModelPurpose> modelPurposeByID(const Model& m, std::string_view purpose) {
  const std::string normalized = protocol::NormalizeModelPurpose(purpose);
  for (const auto& entry : m.modelPurposes) {
    if (entry.Purpose == normalized) return entry;
  }
  return std::nullopt;
}

// Normalizing first puts an alias such as "media" under the same vision test as "tool_multimodal".
bool modelSupportsPurpose(const protocol::Model& model, std::string_view purpose) {
  return !(protocol::NormalizeModelPurpose(purpose) == "tool_multimodal" && !model.SupportsVision);
}

// Scans once: a passing model of the selected provider ends the search, while the first passing
// model of another provider is kept as the fallback. Without a selected provider the first passing
// model is returned. The result is null when none passes, and it points into m.models, so it must
// not outlive a change to that vector.
const protocol::Model* firstModelPreferringSelectedProvider(const Model& m,
                                                           const std::function<bool(const protocol::Model&)>& test) {
  const std::optional<protocol::Provider> provider = selectedModelProvider(m);
  const protocol::Model* first = nullptr;
  for (const protocol::Model& model : m.models) {
    if (!test(model)) continue;
    if (!provider || model.ChannelID == provider->ID) return &model;
    if (first == nullptr) first = &model;
  }
  return first;
}

bool modelSupportsPurpose(const protocol::ModelPurpose& purpose, const protocol::Model& model) {
  return modelSupportsPurpose(model, purpose.Purpose);
}

bool modelSupportsSelectedPurpose(const Model& m, const protocol::Model& model) {
  auto purpose = selectedModelPurpose(m);
  return !purpose || modelSupportsPurpose(*purpose, model);
}

std::vector<protocol::Model> filteredModels(const Model& m) {
  auto provider = selectedModelProvider(m);
  if (!provider) return {};
  const std::string query = base::toLower(base::trimSpace(m.modelSearch.value()));
  std::vector<protocol::Model> out;
  for (const auto& model : m.models) {
    if (model.ChannelID != provider->ID || !model.Enabled || !modelSupportsSelectedPurpose(m, model)) continue;
    if (!query.empty()) {
      // The joined text lets a query span two fields: display name "fast gpt" and model id
      // "4o-mini" together contain "gpt 4".
      const std::string haystack = base::toLower(fmt::format(
          "{} {} {} {}", model.DisplayName, model.ModelID, model.ModelKey, model.UpstreamModelID));
      if (haystack.find(query) == std::string::npos) continue;
    }
    out.push_back(model);
  }
  return out;
}

void syncModelSelection(Model& m) {
  m.modelProviderIndex = 0;
  m.modelIndex = 0;
  auto current = currentModelForSelectedPurpose(m);
  if (!current) return;
  for (size_t i = 0; i < m.providers.size(); ++i) {
    if (m.providers[i].ID == current->ChannelID) {
      m.modelProviderIndex = static_cast<int64_t>(i);
      break;
    }
  }
  // The provider cursor must be settled by now, because filteredModels reads it. A search text
  // still set could hide the current model and leave modelIndex at 0.
  const auto models = filteredModels(m);
  for (size_t i = 0; i < models.size(); ++i) {
    if (models[i].ID == current->ID) {
      m.modelIndex = static_cast<int64_t>(i);
      break;
    }
  }
}

void clampCatalogSelection(Model& m) {
  m.modelProviderIndex = clampIndex(m.modelProviderIndex, m.providers.size());
  m.providerIndex = clampIndex(m.providerIndex, m.providers.size());
  // Counted after the provider cursor is clamped, as the list depends on it: with two providers,
  // provider cursor 9 becomes 1, and model cursor 9 is then measured against the second provider's
  // models.
  m.modelIndex = m.providers.empty() ? 0 : clampIndex(m.modelIndex, filteredModels(m).size());
}

std::optional<protocol::Model> selectedModel(const Model& m) {
  auto models = filteredModels(m);
  if (m.modelIndex < 0 || m.modelIndex >= static_cast<int64_t>(models.size())) return std::nullopt;
  return std::move(models[static_cast<size_t>(m.modelIndex)]);
}

bool modelSelectedForPurpose(const Model& m, const protocol::Model& model) {
  auto purpose = selectedModelPurpose(m);
  return purpose && purpose->CurrentModelID == model.ID;
}

int64_t providerModelCount(const Model& m, uint64_t providerID) {
  int64_t count = 0;
  for (const auto& model : m.models) {
    if (model.ChannelID == providerID && model.Enabled && modelSupportsSelectedPurpose(m, model)) ++count;
  }
  return count;
}

int modelPageRows(int height) { return std::clamp(height - 12, 5, 16); }

}  // namespace ozmira::tui
