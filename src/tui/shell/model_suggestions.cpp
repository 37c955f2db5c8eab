/*
 * Builds the completion rows for the argument of "/model". modelCommandSuggestions splits the raw
 * text and decides between purpose rows and model rows; the other two functions build those rows
 * by searching for the query inside a joined, lower-cased text of each entry. Row order matters,
 * since Enter runs the first row unless the highlight was moved, so a model named exactly is put
 * ahead of mere partial matches.
 */
#include "tui/shell/model_suggestions.h"

#include <string>

#include <fmt/format.h>

#include "base/format.h"
#include "protocol/purposes.h"
#include "tui/kit/labels.h"
#include "tui/state/catalog_queries.h"

namespace ozmira::tui {
namespace {

// Only the searched text is lower-cased here; the query must already be.
bool matchesQuery(std::string_view matchText, std::string_view query) {
  return query.empty() || base::toLower(matchText).find(query) != std::string::npos;
}

std::string modelRowLabel(const protocol::Model& model) {
  return providerNameForModel(model) + "  ›  " + modelName(model);
}

// The query (lower-cased) is the model's id or one of its names as a whole.
bool namedExactly(const protocol::Model& model, std::string_view query) {
  if (query == std::to_string(model.ID)) return true;
  for (const std::string* name : {&model.DisplayName, &model.ModelID, &model.ModelKey, &model.UpstreamModelID}) {
    // Names must match as a whole, and unset ones are passed over.
    if (!name->empty() && base::toLower(*name) == query) return true;
  }
  return false;
}

}  // namespace

std::vector<commandCompletion> modelCommandSuggestions(const Model& m, std::string_view rawArgument) {
  const std::string_view trimmed = base::trimSpace(rawArgument);
  if (trimmed.empty()) return modelPurposeSuggestions(m, "");
  const std::vector<std::string_view> words = base::splitFields(trimmed);
  const std::string purposeWord = base::toLower(words.front());
  const std::string purpose = protocol::NormalizeModelPurpose(purposeWord);
  // A blank at the end means the word is finished. It has to be looked for in the raw text, as
  // trimming has removed it: "think" still lists purposes, "think " lists models.
  const bool stillTyping = !rawArgument.ends_with(' ') && !rawArgument.ends_with('\t') && words.size() == 1;
  if (purpose.empty() || stillTyping) {
    std::vector<commandCompletion> rows = modelPurposeSuggestions(m, purposeWord);
    if (!rows.empty()) return rows;
    // The whole text is searched here, not just its first word: for "gpt de" no purpose row
    // matches "gpt", so the default purpose's models are searched for "gpt de".
    return modelArgumentSuggestionsForPurpose(m, "brain_thinking", base::toLower(trimmed));
  }
  // What follows the purpose word is the model query: "vision other" leaves "other", and "vision "
  // leaves nothing, which lists each suitable model.
  const std::string_view rest = base::trimSpace(trimmed.substr(words.front().size()));
  return modelArgumentSuggestionsForPurpose(m, purpose, base::toLower(rest));
}

std::vector<commandCompletion> modelPurposeSuggestions(const Model& m, std::string_view query) {
  const std::string q = base::toLower(base::trimSpace(query));
  std::vector<commandCompletion> out;
  for (const protocol::ModelPurpose& entry : m.modelPurposes) {
    const std::string word = protocol::ModelPurposeCommandName(entry.Purpose);
    // The entry's own description is searched even when the row shows the current model in its
    // place.
    if (!matchesQuery(fmt::format("{} {} {} {}", word, entry.Label, entry.Purpose, entry.Description), q)) continue;
    std::string description = entry.CurrentModel ? "current · " + modelLabel(*entry.CurrentModel) : entry.Description;
    // The first text ends in a blank, which moves the suggestions on to the models once it is in
    // the composer; the second, which is run, has none.
    out.push_back({"/model " + word + " ", "/model " + word, entry.Label + " model", std::move(description)});
  }
  return out;
}

std::vector<commandCompletion> modelArgumentSuggestionsForPurpose(const Model& m, std::string_view purpose,
                                                                  std::string_view query) {
  const std::optional<protocol::Provider> provider = selectedModelProvider(m);
  const std::optional<protocol::ModelPurpose> entry = modelPurposeByID(m, purpose);
  // Zero when the purpose is not held.
  const uint64_t currentID = entry ? entry->CurrentModelID : 0;
  const std::string command = "/model " + protocol::ModelPurposeCommandName(purpose) + " ";
  const auto suits = [&](const protocol::Model& model) {
    return model.Enabled && modelSupportsPurpose(model, purpose);
  };
  const auto row = [&](const protocol::Model& model, std::string label) {
    const std::string id = std::to_string(model.ID);
    std::string description = "model id " + id;
    if (model.ID == currentID) {
      description = "current · " + description;
      // The tick is added after the label has been searched, so it plays no part in matching.
      label = "✓  " + label;
    }
    if (model.SupportsTools) description += " · tools";
    if (model.SupportsVision) description += " · vision";
    return commandCompletion{command + id, command + id, std::move(label), std::move(description)};
  };

  // The model the query names exactly is the first row, which Enter runs
  // unless the highlight was moved, even when another provider holds it:
  // "5" picks model 5 before model 15.
  const protocol::Model* named =
      query.empty() ? nullptr : firstModelPreferringSelectedProvider(m, [&](const protocol::Model& model) {
        // An exact name does not override suitability: if model 5 is disabled, "5" gives it no
        // row, though a model called "gpt-4.5" can still match below.
        return suits(model) && namedExactly(model, query);
      });
  std::vector<commandCompletion> out;
  if (named != nullptr) out.push_back(row(*named, modelRowLabel(*named)));
  for (const protocol::Model& model : m.models) {
    // Compares addresses, so that the model already in the first row is not listed twice.
    if (&model == named) continue;
    // The provider filter applies only from here on, which is how an exactly named model of
    // another provider can still lead the list.
    if (provider && model.ChannelID != provider->ID) continue;
    if (!suits(model)) continue;
    std::string label = modelRowLabel(model);
    // The numeric id is part of the searched text, so "3" also finds models 13 and 23.
    if (!matchesQuery(fmt::format("{} {} {} {} {} {}", label, model.DisplayName, model.ModelID, model.ModelKey,
                                  model.UpstreamModelID, model.ID),
                      query)) {
      continue;
    }
    out.push_back(row(model, std::move(label)));
  }
  return out;
}

}  // namespace ozmira::tui
