/*
 * Keeps typed settings and answers two methods on them: one lists the modules with their fields'
 * values, the other replaces one value. The shape that later code indexes without asking (arrays
 * of modules and fields, a text key in each field) is checked once, in fromJson. An update finds
 * its field by key, passes the value through accepted, and stores the result in the same json that
 * the listing copies, so the next listing shows it. Both methods hold mu_ while they touch that
 * json. Secrets are masked on the way out, while the stored value stays whole.
 */
#include "runtime/settings_schema.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "runtime/params.h"

namespace ozmira::testruntime {

namespace {

bool isSecret(const json& field) { return isTrue(field, "secret"); }

// What the runtime shows of a value: a set secret as "***".
json shownValue(const json& field, const json& value) {
  if (!isSecret(field)) return value;
  // A secret that is empty, missing or not a text reads "", so a client can tell a set secret from
  // an unset one without seeing it.
  return json(value.is_string() && !value.get<std::string>().empty() ? "***" : "");
}

std::string numberText(double number) {
  // The size limit keeps the cast to int64_t in range; an infinite number fails it and goes to the
  // line below. 200.0 gives "200" and 0.5 gives "0.5".
  if (number == std::floor(number) && std::fabs(number) < 1e15) return fmt::format("{}", static_cast<int64_t>(number));
  return fmt::format("{}", number);
}

// The value as the field stores it, or why the field refuses it.
Expected<json> accepted(const json& field, const json& value) {
  const std::string key = textField(field, "key");
  const std::string type = textField(field, "type");
  json stored = value;
  if (type == "boolean") {
    if (!value.is_boolean()) return std::unexpected(key + " must be true or false");
  } else if (type == "integer") {
    // A whole number may arrive as a double: 120.0 passes and is stored as 120, while 4.5 is
    // refused. The limit of 9e15 lies just under 2^53, below which a double holds every integer
    // exactly.
    const bool whole = value.is_number_integer() ||
                       (value.is_number_float() && std::isfinite(value.get<double>()) &&
                        value.get<double>() == std::floor(value.get<double>()) &&
                        std::fabs(value.get<double>()) < 9e15);
    if (!whole) return std::unexpected(key + " must be an integer");
    stored = value.is_number_integer() ? value : json(static_cast<int64_t>(value.get<double>()));
  } else if (type == "number") {
    // Type "json" takes a value of any kind; a type not named in this chain is held to text.
    if (!value.is_number()) return std::unexpected(key + " must be a number");
  } else if (type != "json" && !value.is_string()) {
    return std::unexpected(key + " must be a text");
  }
  // An enum that is missing, empty or not an array sets no limit.
  if (auto choices = field.find("enum"); choices != field.end() && choices->is_array() && !choices->empty()) {
    bool allowed = false;
    std::string listed;
    // The loop goes on after a match because it also builds the list for the refusal, such as "ask
    // / auto".
    for (const auto& choice : *choices) {
      allowed = allowed || choice == stored;
      listed += (listed.empty() ? "" : " / ") + (choice.is_string() ? choice.get<std::string>() : choice.dump());
    }
    if (!allowed) return std::unexpected(fmt::format("{} must be one of {}", key, listed));
  }
  // Bounds are inclusive and apply to whatever number is stored, also in a "json" field. A missing
  // or non-numeric bound becomes an infinity, which no finite number crosses and which then picks
  // the wording: with a minimum of 0 and no maximum, -1 gives "must be at least 0".
  if (stored.is_number()) {
    const double number = stored.get<double>();
    const double low = field.contains("minimum") && field["minimum"].is_number() ? field["minimum"].get<double>()
                                                                                 : -std::numeric_limits<double>::infinity();
    const double high = field.contains("maximum") && field["maximum"].is_number() ? field["maximum"].get<double>()
                                                                                  : std::numeric_limits<double>::infinity();
    if (number < low || number > high) {
      if (std::isinf(high)) return std::unexpected(fmt::format("{} must be at least {}", key, numberText(low)));
      if (std::isinf(low)) return std::unexpected(fmt::format("{} must be at most {}", key, numberText(high)));
      return std::unexpected(fmt::format("{} must be between {} and {}", key, numberText(low), numberText(high)));
    }
  }
  return stored;
}

}  // namespace

Expected<std::shared_ptr<SettingsSchema>> SettingsSchema::fromJson(const json& spec) {
  auto bad = [] { return std::unexpected("scenario: settings must be {\"modules\": [{\"module\", \"fields\": [...]}]}"); };
  if (!spec.is_object() || !spec.contains("modules") || !spec["modules"].is_array()) return bad();
  for (const auto& module : spec["modules"]) {
    if (!module.is_object() || !module.contains("fields") || !module["fields"].is_array()) return bad();
    for (const auto& field : module["fields"]) {
      if (!field.is_object() || !field.contains("key") || !field["key"].is_string()) {
        return std::unexpected("scenario: every settings field needs a text key");
      }
    }
  }
  auto settings = std::make_shared<SettingsSchema>();
  settings->modules_ = spec["modules"];
  return settings;
}

std::optional<Reply> SettingsSchema::answer(std::string_view method, const json& params) {
  if (method == "config.schema") {
    std::lock_guard guard(mu_);
    // Masking writes into this copy, so modules_ keeps the real secrets.
    json modules = modules_;
    for (auto& module : modules) {
      // A field without a value is listed with null, or with "" when it is secret.
      for (auto& field : module["fields"]) field["value"] = shownValue(field, field.contains("value") ? field["value"] : json());
    }
    return resultReply({{"modules", std::move(modules)}});
  }
  if (method == "config.update") return update(params);
  return std::nullopt;
}

Reply SettingsSchema::update(const json& params) {
  auto key = textParam(params, "key");
  if (!key) return errorReply("invalid_params", "config.update needs key (text) and value");
  // A missing value counts as null, which accepted refuses for every type but "json".
  const json value = params.contains("value") ? params["value"] : json();
  std::lock_guard guard(mu_);
  for (auto& module : modules_) {
    for (auto& field : module["fields"]) {
      // The first field with the key wins, in module order; a duplicate further on is not reached.
      if (field["key"] != *key) continue;
      auto stored = accepted(field, value);
      if (!stored) return errorReply("invalid_params", stored.error());
      // Written only once accepted has agreed, so a refused update leaves the old value in place.
      field["value"] = *stored;
      return resultReply({{"key", *key}, {"value", shownValue(field, *stored)}});
    }
  }
  return errorReply("not_found", fmt::format("unknown setting {:?}", *key));
}

}  // namespace ozmira::testruntime
