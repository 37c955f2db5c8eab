/*
 * Holds providers, models and purposes as JSON records and answers the methods that list and edit
 * them. fromJson checks the ids the rest relies on; answer then routes a method to its handler,
 * which checks its parameters first and takes mu_ afterwards. Values such as selected, model_count
 * and current_model are worked out on copies whenever a list is built, so an edit never has to
 * refresh them. The list builders call one another and take no lock themselves, because mu_ is not
 * recursive and their caller already holds it.
 */
#include "runtime/catalog.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "runtime/params.h"
#include "runtime/whole_number.h"

namespace ozmira::testruntime {

namespace {

// The model assigned to this purpose is the one reported as current_model and marked as selected.
constexpr const char* kThinking = "brain_thinking";

// Gives 0 for an absent key as well as for a value that is not a whole number, so 0 doubles as "no
// id". Code that reads an assignment this way must test for 0 before it compares ids.
uint64_t idOf(const json& record, const char* key = "id") {
  auto it = record.find(key);
  return it != record.end() && isWholeNumber(*it) ? it->get<uint64_t>() : 0;
}

// Unlike idOf this keeps "absent or malformed" apart from 0, so a handler can refuse the request
// instead of looking up a record 0.
std::optional<uint64_t> unsignedParam(const json& params, const char* key) {
  auto it = params.find(key);
  if (it == params.end() || !isWholeNumber(*it)) return std::nullopt;
  return it->get<uint64_t>();
}

// The provider's protocol for the type label a provider form sends; any
// other type is taken as the protocol itself.
std::string protocolOfType(const std::string& type) {
  if (type == "openai compatible") return "openai";
  if (type == "openai response") return "openai_responses";
  if (type == "anthropic message") return "anthropic";
  return type;
}

// A list left out of the spec is an empty one, not an error. Only the identifying key is checked;
// the other fields are kept as given.
Expected<std::vector<json>> catalogRecords(const json& spec, const char* key, const char* idKey) {
  std::vector<json> records;
  auto it = spec.find(key);
  if (it == spec.end()) return records;
  if (!it->is_array()) return std::unexpected(fmt::format("scenario: catalog.{} must be a list", key));
  for (const auto& record : *it) {
    // Purposes are identified by a text, the other records by a whole number. The order of the
    // tests matters, since reading a missing key of a const JSON object is undefined behavior. The
    // same check lets purposesNow and select read a record's "purpose" without looking for it
    // first.
    bool hasID = record.is_object() && record.contains(idKey) &&
                 (std::string_view(idKey) == "purpose" ? record[idKey].is_string() : isWholeNumber(record[idKey]));
    if (!hasID) return std::unexpected(fmt::format("scenario: every entry of catalog.{} needs its {}", key, idKey));
    records.push_back(record);
  }
  return records;
}

// What a provider form sends with an add and an update alike; the key
// may be left out.
struct ProviderFields {
  std::string name, type, apiBase, apiKey;
};

// Either all four fields come back or none, so a caller has a single test for a malformed form.
// Empty texts pass here and are judged by the callers.
std::optional<ProviderFields> providerFields(const json& params) {
  auto name = textParam(params, "name");
  auto type = textParam(params, "type");
  auto apiBase = textParam(params, "api_base");
  auto apiKey = optionalTextParam(params, "api_key");
  if (!name || !type || !apiBase || !apiKey) return std::nullopt;
  return ProviderFields{*name, *type, *apiBase, *apiKey};
}

// Goes by the highest id and not by the number of records: ids 10 and 20 give 21, where counting
// would give 3. An empty list gives 1, which stays clear of the 0 that means "no id".
uint64_t nextID(const std::vector<json>& records) {
  uint64_t highest = 0;
  for (const auto& record : records) highest = std::max(highest, idOf(record));
  return highest + 1;
}

}  // namespace

Expected<std::shared_ptr<Catalog>> Catalog::fromJson(const json& spec) {
  if (!spec.is_object()) return std::unexpected("scenario: catalog must be an object");
  auto catalog = std::make_shared<Catalog>();
  auto providers = catalogRecords(spec, "providers", "id");
  auto models = catalogRecords(spec, "models", "id");
  auto purposes = catalogRecords(spec, "model_purposes", "purpose");
  // All three results must be tested before they are dereferenced below; the first failure in this
  // order is reported.
  for (auto* list : {&providers, &models, &purposes}) {
    if (!*list) return std::unexpected(list->error());
  }
  catalog->providers_ = std::move(*providers);
  catalog->models_ = std::move(*models);
  catalog->purposes_ = std::move(*purposes);
  if (auto it = spec.find("upstream"); it != spec.end()) {
    if (!it->is_object()) return std::unexpected("scenario: catalog.upstream must map provider ids to lists");
    for (const auto& [key, list] : it->items()) {
      uint64_t provider = 0;
      auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), provider);
      // from_chars succeeds on a leading number and stops at the first other character, so "10x"
      // would pass as 10 without the test of end. "ten" already fails through error.
      if (error != std::errc() || end != key.data() + key.size() || !list.is_array()) {
        return std::unexpected(fmt::format("scenario: catalog.upstream.{} must be a list under a provider id", key));
      }
      catalog->upstream_[provider] = list.get<std::vector<json>>();
    }
  }
  return catalog;
}

std::optional<Reply> Catalog::answer(std::string_view method, const json& params) {
  if (method == "model.list") {
    std::lock_guard guard(mu_);
    json result{{"models", modelsNow()}, {"model_purposes", purposesNow()}};
    // current_model is left out when nothing is assigned, rather than sent as null.
    if (auto current = currentModel()) result["current_model"] = *current;
    return resultReply(std::move(result));
  }
  if (method == "provider.list") {
    std::lock_guard guard(mu_);
    return resultReply(providersNow());
  }
  if (method == "model.select") return select(params);
  if (method == "provider.add") return addProvider(params);
  if (method == "provider.update") return updateProvider(params);
  if (method == "provider.sync") return syncProvider(params);
  return std::nullopt;
}

void Catalog::addToHello(json& hello) const {
  std::lock_guard guard(mu_);
  // Each key is filled on its own, so a hello that already brings one of the lists keeps it and
  // still gets the others.
  if (!hello.contains("models")) hello["models"] = modelsNow();
  if (!hello.contains("model_purposes")) hello["model_purposes"] = purposesNow();
  if (!hello.contains("providers")) hello["providers"] = providersNow();
  if (!hello.contains("current_model")) {
    if (auto current = currentModel()) hello["current_model"] = *current;
  }
}

json Catalog::modelsNow() const {
  uint64_t thinking = 0;
  for (const auto& purpose : purposes_) {
    if (purpose["purpose"] == kThinking) thinking = idOf(purpose, "current_model_id");
  }
  json models = json::array();
  for (json model : models_) {
    // Without the test for 0, a model whose id reads as 0 would appear selected while no model is
    // assigned.
    model["selected"] = thinking != 0 && idOf(model) == thinking;
    models.push_back(std::move(model));
  }
  return models;
}

json Catalog::providersNow() const {
  json providers = json::array();
  // The loop variable is a copy, so model_count goes into the reply and not into the stored
  // record. Models belong to a provider through their channel_id.
  for (json provider : providers_) {
    const uint64_t id = idOf(provider);
    provider["model_count"] = std::count_if(models_.begin(), models_.end(),
                                            [&](const json& model) { return idOf(model, "channel_id") == id; });
    providers.push_back(std::move(provider));
  }
  return providers;
}

json Catalog::purposesNow() const {
  const json models = modelsNow();
  json purposes = json::array();
  for (json purpose : purposes_) {
    const uint64_t current = idOf(purpose, "current_model_id");
    // A current_model brought by the spec is dropped, since only current_model_id decides. If that
    // id is missing or matches no model, the purpose is listed without a current_model.
    purpose.erase("current_model");
    for (const auto& model : models) {
      if (current != 0 && idOf(model) == current) purpose["current_model"] = model;
    }
    purposes.push_back(std::move(purpose));
  }
  return purposes;
}

// Reads the answer off purposesNow, so the current model cannot differ from the one listed under
// its purpose. An assignment to an id that no model has gives nullopt.
std::optional<json> Catalog::currentModel() const {
  for (const auto& purpose : purposesNow()) {
    if (purpose["purpose"] == kThinking && purpose.contains("current_model")) return purpose["current_model"];
  }
  return std::nullopt;
}

// The pointer leads into models_, so it is good only while mu_ is held and until the vector grows.
// With duplicate ids the first record wins.
json* Catalog::modelByID(uint64_t id) {
  for (auto& model : models_) {
    if (idOf(model) == id) return &model;
  }
  return nullptr;
}

json* Catalog::providerByID(uint64_t id) {
  for (auto& provider : providers_) {
    if (idOf(provider) == id) return &provider;
  }
  return nullptr;
}

Reply Catalog::select(const json& params) {
  auto purposeName = textParam(params, "purpose");
  auto modelID = unsignedParam(params, "model_id");
  // An empty purpose is refused here, because the lookup below would otherwise add a purpose
  // without a name.
  if (!purposeName || purposeName->empty() || !modelID) {
    return errorReply("invalid_params", "model.select needs purpose (text) and model_id (a model's id)");
  }
  std::lock_guard guard(mu_);
  const json* model = modelByID(*modelID);
  if (model == nullptr) return errorReply("not_found", fmt::format("model {} not found", *modelID));
  if (!isTrue(*model, "enabled")) {
    return errorReply("invalid_params", fmt::format("model {} is disabled", textField(*model, "model_id")));
  }
  auto purpose = std::find_if(purposes_.begin(), purposes_.end(),
                              [&](const json& entry) { return entry["purpose"] == *purposeName; });
  // Inserting may move the vector's storage, so the returned iterator replaces the old one. A
  // purpose added here has no requires_vision and therefore takes a model without image support.
  if (purpose == purposes_.end()) purpose = purposes_.insert(purposes_.end(), json{{"purpose", *purposeName}});
  // This test comes before the assignment, so a refused model leaves the purpose with the one it
  // had.
  if (isTrue(*purpose, "requires_vision") && !isTrue(*model, "supports_vision")) {
    return errorReply("invalid_params",
                      fmt::format("{} needs a model that accepts images", textField(*purpose, "label").empty() ? *purposeName : textField(*purpose, "label")));
  }
  (*purpose)["current_model_id"] = *modelID;
  json assigned;
  // The model is read back after the assignment so that its selected mark is current. Assigning
  // model 3 to "brain_thinking" returns it as selected; assigning model 2 to another purpose does
  // not mark it.
  for (const auto& entry : modelsNow()) {
    if (idOf(entry) == *modelID) assigned = entry;
  }
  json selection{{"purpose", *purposeName}, {"model", assigned}};
  // The selection is not moved here, because the event below carries the same JSON.
  Reply reply = resultReply(selection);
  // Every client of a runtime hears of the new assignment.
  reply.events.push_back(fixedEvent("model.selected", std::move(selection)));
  return reply;
}

Reply Catalog::addProvider(const json& params) {
  auto fields = providerFields(params);
  auto modelName = textParam(params, "model_id");
  auto displayName = optionalTextParam(params, "display_name");
  if (!fields || !modelName || !displayName) {
    return errorReply("invalid_params", "provider.add needs name, type, api_base and model_id (texts)");
  }
  const auto& [name, type, apiBase, apiKey] = *fields;
  if (name.empty() || apiBase.empty() || modelName->empty()) {
    return errorReply("invalid_params", "a provider needs a name, an API base and a first model");
  }
  std::lock_guard guard(mu_);
  // The names are compared before anything is stored, so a conflict leaves both lists as they
  // were.
  for (const auto& provider : providers_) {
    if (textField(provider, "name") == name) {
      return errorReply("conflict", fmt::format("a provider named {:?} exists already", name));
    }
  }
  // Providers and models are numbered separately, so a new provider and its first model usually
  // have different ids; channel_id ties them together.
  const uint64_t providerID = nextID(providers_);
  const std::string protocol = protocolOfType(type);
  // The key itself is never kept: the runtime reports only that one is stored.
  providers_.push_back({{"id", providerID},
                        {"name", name},
                        {"provider", protocol},
                        {"type", type},
                        {"protocol", protocol},
                        {"api_base", apiBase},
                        {"credential_configured", !apiKey.empty()},
                        {"enabled", true},
                        {"auto_health_enabled", false},
                        {"health_state", "unknown"}});
  json model{{"id", nextID(models_)},
             {"channel_id", providerID},
             {"channel_name", name},
             {"provider", protocol},
             {"protocol", protocol},
             {"model_id", *modelName},
             {"model_key", *modelName},
             {"display_name", displayName->empty() ? *modelName : *displayName},
             {"supports_tools", isTrue(params, "supports_tools")},
             {"supports_vision", isTrue(params, "supports_vision")},
             {"supports_streaming", true},
             {"enabled", true}};
  // The record is stored before selected is set, so that mark belongs to the reply alone and
  // modelsNow works it out for later lists.
  models_.push_back(model);
  model["selected"] = false;
  return resultReply(std::move(model));
}

Reply Catalog::updateProvider(const json& params) {
  auto id = unsignedParam(params, "id");
  auto fields = providerFields(params);
  auto enabled = params.find("enabled");
  // An update replaces the fields instead of merging them, so enabled must be stated each time and
  // has no default.
  if (!id || !fields || enabled == params.end() || !enabled->is_boolean()) {
    return errorReply("invalid_params", "provider.update needs id, name, type, api_base and enabled");
  }
  const auto& [name, type, apiBase, apiKey] = *fields;
  if (name.empty() || apiBase.empty()) return errorReply("invalid_params", "a provider needs a name and an API base");
  std::lock_guard guard(mu_);
  json* provider = providerByID(*id);
  if (provider == nullptr) return errorReply("not_found", fmt::format("provider {} not found", *id));
  (*provider)["name"] = name;
  (*provider)["type"] = type;
  (*provider)["protocol"] = protocolOfType(type);
  (*provider)["api_base"] = apiBase;
  (*provider)["enabled"] = *enabled;
  // A key left out keeps the stored one.
  if (!apiKey.empty()) (*provider)["credential_configured"] = true;
  // Models carry their own copies of the provider's name and protocol, which must follow the
  // change or model.list would still show the old ones.
  for (auto& model : models_) {
    if (idOf(model, "channel_id") != *id) continue;
    model["channel_name"] = name;
    model["protocol"] = (*provider)["protocol"];
    // A disabled provider's models cannot be selected.
    model["enabled"] = *enabled;
  }
  // The reply comes from providersNow because the count of models is added there and not kept up
  // to date in the stored record.
  for (const auto& listed : providersNow()) {
    if (idOf(listed) == *id) return resultReply(listed);
  }
  return resultReply(*provider);
}

Reply Catalog::syncProvider(const json& params) {
  auto id = unsignedParam(params, "provider_id");
  if (!id) return errorReply("invalid_params", "provider.sync needs provider_id (a provider's id)");
  std::lock_guard guard(mu_);
  json* provider = providerByID(*id);
  if (provider == nullptr) return errorReply("not_found", fmt::format("provider {} not found", *id));
  // The upstream's models the catalog does not list yet join it.
  for (const auto& offered : upstream_[*id]) {
    // A model is known only if both its provider and its model_id match, so the same name under
    // another provider does not block it. The search includes models added in earlier turns, so a
    // name offered twice joins once.
    const bool known = std::any_of(models_.begin(), models_.end(), [&](const json& model) {
      return idOf(model, "channel_id") == *id && textField(model, "model_id") == textField(offered, "model_id");
    });
    if (known) continue;
    json model = offered;
    // An id in the offered record is overwritten. It is computed anew each turn, since the
    // previous addition raised the highest one.
    model["id"] = nextID(models_);
    model["channel_id"] = *id;
    model["channel_name"] = (*provider)["name"];
    model["protocol"] = (*provider)["protocol"];
    // An offered model that says nothing takes its provider's state, and a provider without the
    // field counts as enabled.
    if (!model.contains("enabled")) model["enabled"] = !provider->contains("enabled") || isTrue(*provider, "enabled");
    models_.push_back(std::move(model));
  }
  (*provider)["health_state"] = "healthy";
  // The reply holds all models of the provider, not just the ones added now, so repeating a sync
  // returns the same list.
  json synced = json::array();
  for (const auto& model : modelsNow()) {
    if (idOf(model, "channel_id") == *id) synced.push_back(model);
  }
  return resultReply(std::move(synced));
}

}  // namespace ozmira::testruntime
