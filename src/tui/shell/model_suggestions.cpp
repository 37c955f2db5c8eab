#include "tui/shell/model_suggestions.h"

#include <string>

#include <fmt/format.h>

#include "base/format.h"
#include "protocol/purposes.h"
#include "tui/kit/labels.h"
#include "tui/state/catalog_queries.h"

namespace ozmira::tui {
namespace {

bool matchesQuery(std::string_view matchText, std::string_view query) {
  return query.empty() || base::toLower(matchText).find(query) != std::string::npos;
}

}  // namespace

std::vector<commandCompletion> modelCommandSuggestions(const Model& m, std::string_view rawArgument) {
  const std::string_view trimmed = base::trimSpace(rawArgument);
  if (trimmed.empty()) return modelPurposeSuggestions(m, "");
  const std::vector<std::string_view> words = base::splitFields(trimmed);
  const std::string purposeWord = base::toLower(words.front());
  const std::string purpose = protocol::NormalizeModelPurpose(purposeWord);
  const bool stillTyping = !rawArgument.ends_with(' ') && !rawArgument.ends_with('\t') && words.size() == 1;
  if (purpose.empty() || stillTyping) {
    std::vector<commandCompletion> rows = modelPurposeSuggestions(m, purposeWord);
    if (!rows.empty()) return rows;
    return modelArgumentSuggestionsForPurpose(m, "brain_thinking", base::toLower(trimmed));
  }
  const std::string_view rest = base::trimSpace(trimmed.substr(words.front().size()));
  return modelArgumentSuggestionsForPurpose(m, purpose, base::toLower(rest));
}

std::vector<commandCompletion> modelPurposeSuggestions(const Model& m, std::string_view query) {
  const std::string q = base::toLower(base::trimSpace(query));
  std::vector<commandCompletion> out;
  for (const protocol::ModelPurpose& entry : m.modelPurposes) {
    const std::string word = protocol::ModelPurposeCommandName(entry.Purpose);
    if (!matchesQuery(fmt::format("{} {} {} {}", word, entry.Label, entry.Purpose, entry.Description), q)) continue;
    std::string description = entry.CurrentModel ? "current · " + modelLabel(*entry.CurrentModel) : entry.Description;
    out.push_back({"/model " + word + " ", "/model " + word, entry.Label + " model", std::move(description)});
  }
  return out;
}

std::vector<commandCompletion> modelArgumentSuggestionsForPurpose(const Model& m, std::string_view purpose,
                                                                  std::string_view query) {
  const std::optional<protocol::Provider> provider = selectedModelProvider(m);
  const std::optional<protocol::ModelPurpose> entry = modelPurposeByID(m, purpose);
  const uint64_t currentID = entry ? entry->CurrentModelID : 0;
  const std::string command = "/model " + protocol::ModelPurposeCommandName(purpose) + " ";
  std::vector<commandCompletion> out;
  for (const protocol::Model& model : m.models) {
    if (provider && model.ChannelID != provider->ID) continue;
    if (!model.Enabled || !modelSupportsPurpose(model, purpose)) continue;
    std::string label = providerNameForModel(model) + "  ›  " + modelName(model);
    const std::string id = std::to_string(model.ID);
    if (!matchesQuery(fmt::format("{} {} {} {} {} {}", label, model.DisplayName, model.ModelID, model.ModelKey,
                              model.UpstreamModelID, id),
                  query)) {
      continue;
    }
    std::string description = "model id " + id;
    if (model.ID == currentID) {
      description = "current · " + description;
      label = "✓  " + label;
    }
    if (model.SupportsTools) description += " · tools";
    if (model.SupportsVision) description += " · vision";
    out.push_back({command + id, command + id, std::move(label), std::move(description)});
  }
  return out;
}

}  // namespace ozmira::tui
