/*
 * Carries out "/model" in two steps: the argument is split into a purpose and a query, then either
 * the picker opens with a catalog load or the query is resolved to one model and a select command
 * is returned. A query that matches nothing ends with a status text and no command.
 */
#include "tui/model_command.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/format.h"
#include "protocol/purposes.h"
#include "tui/catalog/catalog.h"
#include "tui/kit/labels.h"
#include "tui/catalog/catalog_requests.h"
#include "tui/catalog/model_cursors.h"

namespace ozmira::tui {
namespace {

// The whole text must be digits: "42x" stops early, a sign is refused and a value past 64 bits
// overflows, all giving nullopt. Leading zeros are fine, so "0042" is 42.
std::optional<uint64_t> parseModelID(std::string_view text) {
  uint64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

}  // namespace

modelCommandArgument parseModelCommandArgument(std::string_view argument) {
  const std::string_view trimmed = base::trimSpace(argument);
  const std::vector<std::string_view> words = base::splitFields(trimmed);
  if (words.empty()) return {"brain_thinking", "", true};
  const std::string purpose = protocol::NormalizeModelPurpose(words.front());
  if (purpose.empty()) return {"brain_thinking", std::string(trimmed), false};
  if (words.size() == 1) return {purpose, "", true};
  // Cuts the first word off by length, so spacing inside the query survives: "vision  Big Eye"
  // gives "Big Eye".
  return {purpose, std::string(base::trimSpace(trimmed.substr(words.front().size()))), false};
}

std::optional<protocol::Model> findModelForPurpose(const Model& m, std::string_view query, std::string_view purpose) {
  const std::string q = base::toLower(base::trimSpace(query));
  const auto find = [&](const std::function<bool(const protocol::Model&)>& matches) -> std::optional<protocol::Model> {
    const protocol::Model* found = firstModelPreferringSelectedProvider(m, [&](const protocol::Model& model) {
      return model.Enabled && modelSupportsPurpose(model, purpose) && matches(model);
    });
    if (found == nullptr) return std::nullopt;
    return *found;
  };
  if (const std::optional<uint64_t> id = parseModelID(q)) {
    // A number that is no fitting model's id falls through to the label search, where "4" can
    // still match "gpt 42 mini".
    if (auto model = find([&](const protocol::Model& model) { return model.ID == *id; })) return model;
  }
  // An empty query is found in every label, so it yields the first enabled model for the purpose.
  return find(
      [&](const protocol::Model& model) { return base::toLower(modelLabel(model)).find(q) != std::string::npos; });
}

term::Cmd runModelCommand(Model& m, std::string_view argument) {
  const modelCommandArgument parsed = parseModelCommandArgument(argument);
  if (parsed.openPanel) {
    openModelPickerForPurpose(m, parsed.purpose);
    return loadCatalogCmd(m.transport);
  }
  const std::optional<protocol::Model> model = findModelForPurpose(m, parsed.query, parsed.purpose);
  if (!model) {
    m.status = "No " + base::toLower(modelPurposeLabel(parsed.purpose)) + " model matches " + parsed.query;
    return {};
  }
  // Claimed after the lookup, so a failed match does not leave the model busy.
  claimBusy(m, busyAction::modelSelect);
  return selectModelCmd(m.transport, parsed.purpose, model->ID);
}

}  // namespace ozmira::tui
