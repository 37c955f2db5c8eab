/*
 * Lists skills and switches them on or off per conversation. The records in skills_ stay as
 * loaded; act notes each switch in active_ under routing key and name, and the listing lays those
 * notes over copies of the records. A switch made under one routing key therefore doesn't show
 * under another. mu_ covers both methods' use of active_.
 */
#include "runtime/skills.h"

#include <fmt/format.h>

#include "runtime/params.h"

namespace ozmira::testruntime {

Expected<std::shared_ptr<Skills>> Skills::fromJson(const json& spec) {
  auto records = namedRecords(spec, "skills", "name");
  if (!records) return std::unexpected(records.error());
  auto skills = std::make_shared<Skills>();
  skills->skills_ = std::move(*records);
  return skills;
}

std::optional<Reply> Skills::answer(std::string_view method, const json& params) {
  if (method == "skills.activate") return act(true, params);
  if (method == "skills.deactivate") return act(false, params);
  if (method != "skills.list") return std::nullopt;
  // A missing key reads as empty text, which is the main chain's own entry in active_; a key that
  // is not text is refused.
  auto routingKey = optionalTextParam(params, "routing_key");
  if (!routingKey) return errorReply("invalid_params", "skills.list takes routing_key (text)");
  std::lock_guard guard(mu_);
  json skills = json::array();
  // Indexing adds an empty entry for a key not seen before, so even a listing changes the map and
  // needs the lock.
  const auto& here = active_[*routingKey];
  for (json skill : skills_) {
    // A skill never switched here keeps the is_active it was loaded with.
    if (auto it = here.find(textField(skill, "name")); it != here.end()) skill["is_active"] = it->second;
    skills.push_back(std::move(skill));
  }
  return resultReply(std::move(skills));
}

Reply Skills::act(bool activate, const json& params) {
  auto name = textParam(params, "name");
  auto routingKey = optionalTextParam(params, "routing_key");
  const char* method = activate ? "skills.activate" : "skills.deactivate";
  if (!name || !routingKey) return errorReply("invalid_params", fmt::format("{} needs name (text)", method));
  std::lock_guard guard(mu_);
  for (const auto& skill : skills_) {
    if (skill["name"] != *name) continue;
    // A skill that failed to load refuses deactivation as well as activation.
    if (!textField(skill, "load_error").empty()) {
      return errorReply("invalid_state", fmt::format("skill {} did not load: {}", *name, textField(skill, "load_error")));
    }
    active_[*routingKey][*name] = activate;
    json result{{"status", activate ? "active" : "inactive"}, {"name", *name}};
    if (!routingKey->empty()) {
      result["chain_id"] = *routingKey;
      result["routing_key"] = *routingKey;
    }
    return resultReply(std::move(result));
  }
  return errorReply("not_found", fmt::format("skill {:?} not found", *name));
}

}  // namespace ozmira::testruntime
