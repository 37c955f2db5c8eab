/*
 * Describes the catalogue data as plain structs, each paired with a jsonFields overload that lists
 * its JSON names and member pointers. The generic code in base/record.h uses those lists to decode
 * and encode, so no record has parsing code of its own. The order in a list is the order of keys
 * in the written text, and Empty::LeftOut marks the fields that vanish when empty. Models are
 * nested by value inside purposes, selections and lists, so a change to Model changes the text of
 * those records too.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/record.h"

// Models, model purposes and model providers.
namespace ozmira::protocol {

// A selectable model; ID 0 means no model.
struct Model {
  // The full unsigned 64-bit range is valid, so keep IDs out of signed or floating-point
  // variables.
  uint64_t ID = 0;
  uint64_t ChannelID = 0;
  std::string ChannelName;
  std::string Provider;
  std::string Protocol;
  std::string ModelID;
  std::string UpstreamModelID;
  std::string ModelKey;
  std::string DisplayName;
  bool SupportsTools = false;
  bool SupportsVision = false;
  bool SupportsStreaming = false;
  bool Enabled = false;
  bool Selected = false;

  // Compares member by member. A new member joins the comparison by itself, but it reaches the
  // JSON text only once it is also added to jsonFields.
  bool operator==(const Model&) const = default;
};

// The type_identity argument carries no data and only selects the overload for this record.
// Keeping the function in the record's namespace lets argument-dependent lookup find it from the
// generic code.
inline constexpr auto jsonFields(std::type_identity<Model>) {
  using base::json::Empty;
  using base::json::field;
  // The ID and the five flags are written even at zero and false, while the texts and channel_id
  // disappear when empty. A default Model thus has exactly six keys.
  return std::tuple{
      field("id", &Model::ID),
      field("channel_id", &Model::ChannelID, Empty::LeftOut),
      field("channel_name", &Model::ChannelName, Empty::LeftOut),
      field("provider", &Model::Provider, Empty::LeftOut),
      field("protocol", &Model::Protocol, Empty::LeftOut),
      field("model_id", &Model::ModelID, Empty::LeftOut),
      field("upstream_model_id", &Model::UpstreamModelID, Empty::LeftOut),
      field("model_key", &Model::ModelKey, Empty::LeftOut),
      field("display_name", &Model::DisplayName, Empty::LeftOut),
      field("supports_tools", &Model::SupportsTools),
      field("supports_vision", &Model::SupportsVision),
      field("supports_streaming", &Model::SupportsStreaming),
      field("enabled", &Model::Enabled),
      field("selected", &Model::Selected),
  };
}

// One kind of model work with the model now assigned to it.
struct ModelPurpose {
  std::string Purpose;
  std::string Label;
  std::string Description;
  bool RequiresVision = false;
  // The ID and the model below are separate fields that are read and written independently;
  // nothing here keeps them in step.
  uint64_t CurrentModelID = 0;
  // Absent and null both read as no value, whereas an empty object gives a present Model with ID
  // 0. Test the optional itself, not just the ID.
  std::optional<protocol::Model> CurrentModel;

  bool operator==(const ModelPurpose&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ModelPurpose>) {
  using base::json::Empty;
  using base::json::field;
  // An unassigned purpose without vision shrinks to its three texts, because the last three fields
  // are left out when empty.
  return std::tuple{
      field("purpose", &ModelPurpose::Purpose),
      field("label", &ModelPurpose::Label),
      field("description", &ModelPurpose::Description),
      field("requires_vision", &ModelPurpose::RequiresVision, Empty::LeftOut),
      field("current_model_id", &ModelPurpose::CurrentModelID, Empty::LeftOut),
      field("current_model", &ModelPurpose::CurrentModel, Empty::LeftOut),
  };
}

// The result of "model.select" and the payload of "model.selected".
struct ModelSelection {
  std::string Purpose;
  // The type is qualified because the member takes the name Model inside this struct. It is not
  // optional, so a default selection still writes a complete nested model.
  protocol::Model Model;

  bool operator==(const ModelSelection&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ModelSelection>) {
  using base::json::field;
  return std::tuple{
      field("purpose", &ModelSelection::Purpose),
      field("model", &ModelSelection::Model),
  };
}

// Names a purpose and the model ID to put on it.
struct SelectModelParams {
  std::string Purpose;
  uint64_t ModelID = 0;

  bool operator==(const SelectModelParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<SelectModelParams>) {
  using base::json::field;
  // Neither field is left out, so ModelID 0 is sent as an explicit 0.
  return std::tuple{
      field("purpose", &SelectModelParams::Purpose),
      field("model_id", &SelectModelParams::ModelID),
  };
}

// The result of "model.list".
struct ModelListResult {
  std::vector<protocol::Model> Models;
  std::vector<ModelPurpose> ModelPurposes;
  std::optional<protocol::Model> CurrentModel;

  bool operator==(const ModelListResult&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ModelListResult>) {
  using base::json::field;
  // With no LeftOut, the three keys are there even for an empty result:
  // {"models":[],"model_purposes":[],"current_model":null}.
  return std::tuple{
      field("models", &ModelListResult::Models),
      field("model_purposes", &ModelListResult::ModelPurposes),
      field("current_model", &ModelListResult::CurrentModel),
  };
}

// One model provider; its models are those whose ChannelID equals its ID.
// The stored API key never reaches the client, only whether one is set.
struct Provider {
  uint64_t ID = 0;
  std::string Name;
  // This member has the name of its own struct, which C++ permits only while the struct declares
  // no constructor. Adding one would stop the code from compiling.
  std::string Provider;
  std::string Type;
  std::string Protocol;
  std::string APIBase;
  bool CredentialConfigured = false;
  // Signed, unlike the IDs, so a negative count is accepted and written back unchanged.
  int64_t ModelCount = 0;
  bool Enabled = false;
  bool AutoHealthEnabled = false;
  std::string HealthState;

  // Inside the struct the plain name Provider means the string member above, so the parameter type
  // has to be qualified.
  bool operator==(const protocol::Provider&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<Provider>) {
  using base::json::Empty;
  using base::json::field;
  return std::tuple{
      field("id", &Provider::ID),
      field("name", &Provider::Name),
      field("provider", &Provider::Provider, Empty::LeftOut),
      field("type", &Provider::Type),
      field("protocol", &Provider::Protocol),
      field("api_base", &Provider::APIBase),
      field("credential_configured", &Provider::CredentialConfigured),
      field("model_count", &Provider::ModelCount),
      field("enabled", &Provider::Enabled),
      field("auto_health_enabled", &Provider::AutoHealthEnabled),
      field("health_state", &Provider::HealthState, Empty::LeftOut),
  };
}

// Parameters of "provider.add": a provider with its first model.
struct ProviderInput {
  // Callers may fill this struct with a braced list by position, so reordering members would
  // silently swap texts of the same type even though the JSON names stay right.
  std::string Name;
  std::string Type;
  std::string APIBase;
  std::string APIKey;
  std::string ModelID;
  std::string DisplayName;
  bool SupportsTools = false;
  bool SupportsVision = false;

  bool operator==(const ProviderInput&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ProviderInput>) {
  using base::json::Empty;
  using base::json::field;
  // An empty api_key is written as "" here, in contrast to ProviderUpdateParams; only display_name
  // is left out when empty.
  return std::tuple{
      field("name", &ProviderInput::Name),
      field("type", &ProviderInput::Type),
      field("api_base", &ProviderInput::APIBase),
      field("api_key", &ProviderInput::APIKey),
      field("model_id", &ProviderInput::ModelID),
      field("display_name", &ProviderInput::DisplayName, Empty::LeftOut),
      field("supports_tools", &ProviderInput::SupportsTools),
      field("supports_vision", &ProviderInput::SupportsVision),
  };
}

// Parameters of "provider.update". An empty APIKey is left out, which keeps
// the stored key.
struct ProviderUpdateParams {
  uint64_t ID = 0;
  std::string Name;
  std::string Type;
  std::string APIBase;
  std::string APIKey;
  bool Enabled = false;

  bool operator==(const ProviderUpdateParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ProviderUpdateParams>) {
  using base::json::Empty;
  using base::json::field;
  // Only the key has a way to say "unchanged". Empty texts and a false Enabled are written as they
  // are, so fill the whole record even to change one field.
  return std::tuple{
      field("id", &ProviderUpdateParams::ID),
      field("name", &ProviderUpdateParams::Name),
      field("type", &ProviderUpdateParams::Type),
      field("api_base", &ProviderUpdateParams::APIBase),
      field("api_key", &ProviderUpdateParams::APIKey, Empty::LeftOut),
      field("enabled", &ProviderUpdateParams::Enabled),
  };
}

// Parameters of "provider.sync".
struct ProviderSyncParams {
  uint64_t ProviderID = 0;

  bool operator==(const ProviderSyncParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ProviderSyncParams>) {
  using base::json::field;
  return std::tuple{field("provider_id", &ProviderSyncParams::ProviderID)};
}

}  // namespace ozmira::protocol
