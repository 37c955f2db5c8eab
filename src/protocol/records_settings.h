/*
 * Declares plain records and, beside each, a jsonFields overload that ties its JSON keys to its
 * members. The overload takes std::type_identity of the record as a tag, so argument-dependent
 * lookup finds it in this namespace from the type alone, with no object needed. The tuple's order
 * is the order the keys are written in, and a field marked Empty::LeftOut drops out of the output
 * while its member is empty. Settings nest as ConfigSchemaResult, ConfigModule and ConfigField;
 * the update and token records stand by themselves.
 */
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/record.h"

// The runtime's configuration schema and values, and the management API
// token.
namespace ozmira::protocol {

// One setting with its schema and live value.
struct ConfigField {
  std::string Key;
  std::string Type;
  std::string Title;
  std::string Description;
  bool Required = false;
  bool Secret = false;
  // Any JSON value, null when the schema gives none; it is written even then, as "default":null.
  base::json::Value Default;
  std::vector<base::json::Value> Enum;
  // Optional so that a bound of 0 differs from no bound: 0 is written as 0, while nullopt leaves
  // the key out. An incoming null also reads as no bound.
  std::optional<double> Minimum;
  std::optional<double> Maximum;
  std::optional<double> Step;
  std::string Format;
  std::string Placeholder;
  base::json::Value Value;

  // Compares the schema part and the live value alike, so two fields that differ only in Value are
  // unequal.
  bool operator==(const ConfigField&) const = default;
};

// A member added to ConfigField needs an entry here too, or it takes part in comparison but not in
// the JSON.
inline constexpr auto jsonFields(std::type_identity<ConfigField>) {
  using base::json::Empty;
  using base::json::field;
  return std::tuple{
      field("key", &ConfigField::Key),
      field("type", &ConfigField::Type),
      field("title", &ConfigField::Title, Empty::LeftOut),
      field("description", &ConfigField::Description, Empty::LeftOut),
      field("required", &ConfigField::Required),
      field("secret", &ConfigField::Secret),
      field("default", &ConfigField::Default),
      field("enum", &ConfigField::Enum, Empty::LeftOut),
      field("minimum", &ConfigField::Minimum, Empty::LeftOut),
      field("maximum", &ConfigField::Maximum, Empty::LeftOut),
      field("step", &ConfigField::Step, Empty::LeftOut),
      field("format", &ConfigField::Format, Empty::LeftOut),
      field("placeholder", &ConfigField::Placeholder, Empty::LeftOut),
      field("value", &ConfigField::Value),
  };
}

// One group of settings.
struct ConfigModule {
  std::string Module;
  std::string Title;
  std::string Description;
  std::vector<ConfigField> Fields;

  bool operator==(const ConfigModule&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ConfigModule>) {
  using base::json::Empty;
  using base::json::field;
  return std::tuple{
      field("module", &ConfigModule::Module),
      field("title", &ConfigModule::Title, Empty::LeftOut),
      field("description", &ConfigModule::Description, Empty::LeftOut),
      field("fields", &ConfigModule::Fields),
  };
}

// The result of "config.schema".
struct ConfigSchemaResult {
  std::vector<ConfigModule> Modules;

  bool operator==(const ConfigSchemaResult&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ConfigSchemaResult>) {
  using base::json::field;
  // An empty list is still written, so a default result encodes as {"modules":[]}.
  return std::tuple{field("modules", &ConfigSchemaResult::Modules)};
}

// Parameters of "config.update"; Value is null when there is none.
struct ConfigUpdateParams {
  std::string Key;
  base::json::Value Value;

  bool operator==(const ConfigUpdateParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ConfigUpdateParams>) {
  using base::json::field;
  // Both keys are written whatever they hold: a default record encodes as {"key":"","value":null}.
  return std::tuple{
      field("key", &ConfigUpdateParams::Key),
      field("value", &ConfigUpdateParams::Value),
  };
}

// The result of "config.update": the value as the runtime stored it.
struct ConfigUpdateResult {
  std::string Key;
  base::json::Value Value;

  bool operator==(const ConfigUpdateResult&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ConfigUpdateResult>) {
  using base::json::field;
  return std::tuple{
      field("key", &ConfigUpdateResult::Key),
      field("value", &ConfigUpdateResult::Value),
  };
}

// Parameters of "auth.token.status".
struct AuthTokenStatusParams {
  bool Reveal = false;

  bool operator==(const AuthTokenStatusParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<AuthTokenStatusParams>) {
  using base::json::Empty;
  using base::json::field;
  // False counts as empty for a bool, so the default parameters encode as {} and only a true
  // Reveal puts "reveal" in the text.
  return std::tuple{field("reveal", &AuthTokenStatusParams::Reveal, Empty::LeftOut)};
}

// The result of "auth.token.status"; Token is there only when revealing was
// asked for.
struct AuthTokenStatus {
  bool Configured = false;
  bool Required = false;
  std::string TokenPreview;
  // When empty, the key is absent from the JSON rather than present as an empty string.
  std::string Token;
  std::string BindHost;
  std::string Source;
  bool PersistAvailable = false;

  bool operator==(const AuthTokenStatus&) const = default;
};

// The three flags are written even when false, so a reader can tell a plain no from a key that is
// not there.
inline constexpr auto jsonFields(std::type_identity<AuthTokenStatus>) {
  using base::json::Empty;
  using base::json::field;
  return std::tuple{
      field("configured", &AuthTokenStatus::Configured),
      field("required", &AuthTokenStatus::Required),
      field("token_preview", &AuthTokenStatus::TokenPreview, Empty::LeftOut),
      field("token", &AuthTokenStatus::Token, Empty::LeftOut),
      field("bind_host", &AuthTokenStatus::BindHost, Empty::LeftOut),
      field("source", &AuthTokenStatus::Source, Empty::LeftOut),
      field("persist_available", &AuthTokenStatus::PersistAvailable),
  };
}

// The result of "auth.token.regenerate".
struct AuthTokenRegenerateResult {
  // Starts as false, so a fresh record filled from JSON without "ok" does not read as a success.
  bool OK = false;
  std::string Token;
  std::string TokenPreview;
  bool Configured = false;
  bool Required = false;
  bool Persisted = false;
  std::string Source;

  bool operator==(const AuthTokenRegenerateResult&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<AuthTokenRegenerateResult>) {
  using base::json::Empty;
  using base::json::field;
  return std::tuple{
      field("ok", &AuthTokenRegenerateResult::OK),
      field("token", &AuthTokenRegenerateResult::Token, Empty::LeftOut),
      field("token_preview", &AuthTokenRegenerateResult::TokenPreview, Empty::LeftOut),
      field("configured", &AuthTokenRegenerateResult::Configured),
      field("required", &AuthTokenRegenerateResult::Required),
      field("persisted", &AuthTokenRegenerateResult::Persisted),
      field("source", &AuthTokenRegenerateResult::Source, Empty::LeftOut),
  };
}

}  // namespace ozmira::protocol
