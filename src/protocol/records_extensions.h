/*
 * Describes the extension records as plain structs, each paired with a jsonFields overload that
 * ties JSON keys to members. The std::type_identity argument selects the overload by type, so no
 * record has to be built to ask for its fields. The order in the tuple is the order of the keys in
 * the output, and Empty::LeftOut drops a key whose member is empty. A new member needs its own
 * entry in the tuple: without one it still takes part in comparison but is not carried in the
 * JSON.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/record.h"
#include "base/time.h"
#include "base/time_json.h"

// Plugins, skills and applications of the runtime, and their actions.
namespace ozmira::protocol {

// One runtime plugin.
struct Plugin {
  std::string ID;
  std::string Name;
  std::string Type;
  std::string Mode;
  std::string Transport;
  std::string Trust;
  // The initializer matters because a bool without one is indeterminate in a default-initialized
  // struct. With it, a missing key reads as false.
  bool RuntimeIO = false;
  std::string Status;
  bool IsEnabled = false;
  // Optional so that a missing message differs from an empty one. An absent or null error_msg
  // gives no value, while "" gives an empty string that is written back as "error_msg":"".
  std::optional<std::string> ErrorMsg;
  std::string Version;
  std::string Description;
  // A free-form object whose inner keys have no members here. It has to be a JSON object: an array
  // or a string in its place fails the decode.
  base::json::Object Config;
  base::json::Object ConfigSchema;

  // Compares member by member, so a plugin without an ErrorMsg and one with an empty ErrorMsg are
  // not equal.
  bool operator==(const Plugin&) const = default;
};

// The unnamed parameter is a tag that carries just the type. Since it names Plugin,
// argument-dependent lookup can find this overload from another namespace.
inline constexpr auto jsonFields(std::type_identity<Plugin>) {
  using base::json::Empty;
  using base::json::field;
  // Entries without LeftOut are written even when empty, so a default Plugin gives
  // {"id":"","name":"","type":"","runtime_io":false,"status":"","is_enabled":false}.
  return std::tuple{
      field("id", &Plugin::ID),
      field("name", &Plugin::Name),
      field("type", &Plugin::Type),
      field("mode", &Plugin::Mode, Empty::LeftOut),
      field("transport", &Plugin::Transport, Empty::LeftOut),
      field("trust", &Plugin::Trust, Empty::LeftOut),
      field("runtime_io", &Plugin::RuntimeIO),
      field("status", &Plugin::Status),
      field("is_enabled", &Plugin::IsEnabled),
      field("error_msg", &Plugin::ErrorMsg, Empty::LeftOut),
      field("version", &Plugin::Version, Empty::LeftOut),
      field("description", &Plugin::Description, Empty::LeftOut),
      field("config", &Plugin::Config, Empty::LeftOut),
      field("config_schema", &Plugin::ConfigSchema, Empty::LeftOut),
  };
}

// Parameters of the plugin actions ("plugins.enable", "plugins.disable",
// "plugins.reload").
struct PluginActionParams {
  std::string ID;

  bool operator==(const PluginActionParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<PluginActionParams>) {
  using base::json::field;
  // Without LeftOut an empty ID still goes out as {"id":""}, so the key is present even if a
  // caller forgot to fill it.
  return std::tuple{field("id", &PluginActionParams::ID)};
}

// The result of a plugin action.
struct PluginActionResult {
  std::string Status;
  std::string ID;

  bool operator==(const PluginActionResult&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<PluginActionResult>) {
  using base::json::field;
  // Both keys are written even when empty, status first.
  return std::tuple{
      field("status", &PluginActionResult::Status),
      field("id", &PluginActionResult::ID),
  };
}

// One skill.
struct Skill {
  std::string Name;
  std::string Description;
  std::string WhenToUse;
  // An empty list and a missing key are the same thing here: the key is dropped on output and a
  // missing one decodes to an empty list. One element of the wrong type fails the whole skill.
  std::vector<std::string> TriggerKeywords;
  std::string Version;
  std::string Path;
  std::string Hash;
  // Not an optional, so the zero time stands for unknown and is left out of the JSON. Test it with
  // isZero before showing it.
  base::Time LoadedAt;
  std::string Source;
  std::string Status;
  // Unlike Plugin::ErrorMsg this is a plain string, so an absent error and an empty one cannot be
  // told apart.
  std::string LoadError;
  bool IsActive = false;
  bool DisableModelInvocation = false;
  bool UserInvocable = false;

  bool operator==(const Skill&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<Skill>) {
  using base::json::Empty;
  using base::json::field;
  // The three flags at the end have no LeftOut, so false is written out and a reader sees an
  // explicit value.
  return std::tuple{
      field("name", &Skill::Name),
      field("description", &Skill::Description, Empty::LeftOut),
      field("when_to_use", &Skill::WhenToUse, Empty::LeftOut),
      field("trigger_keywords", &Skill::TriggerKeywords, Empty::LeftOut),
      field("version", &Skill::Version, Empty::LeftOut),
      field("path", &Skill::Path, Empty::LeftOut),
      field("hash", &Skill::Hash, Empty::LeftOut),
      field("loaded_at", &Skill::LoadedAt, Empty::LeftOut),
      field("source", &Skill::Source, Empty::LeftOut),
      field("status", &Skill::Status, Empty::LeftOut),
      field("load_error", &Skill::LoadError, Empty::LeftOut),
      field("is_active", &Skill::IsActive),
      field("disable_model_invocation", &Skill::DisableModelInvocation),
      field("user_invocable", &Skill::UserInvocable),
  };
}

// Parameters of "skills.list"; RoutingKey is the id of the chain in view.
struct SkillListParams {
  std::string RoutingKey;

  bool operator==(const SkillListParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<SkillListParams>) {
  using base::json::Empty;
  using base::json::field;
  // The single key can be left out, so parameters without a routing key encode as {}.
  return std::tuple{field("routing_key", &SkillListParams::RoutingKey, Empty::LeftOut)};
}

// Parameters of "skills.activate" and "skills.deactivate".
struct SkillActionParams {
  std::string Name;
  std::string RoutingKey;

  bool operator==(const SkillActionParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<SkillActionParams>) {
  using base::json::Empty;
  using base::json::field;
  // Name is written even when empty. {"review", ""} gives {"name":"review"}, and a filled routing
  // key follows it.
  return std::tuple{
      field("name", &SkillActionParams::Name),
      field("routing_key", &SkillActionParams::RoutingKey, Empty::LeftOut),
  };
}

// The result of a skill action.
struct SkillActionResult {
  std::string Status;
  std::string Name;
  std::string ChainID;
  std::string RoutingKey;
  // Free-form like a plugin's Config, and dropped from the output when it has no keys.
  base::json::Object Resources;

  bool operator==(const SkillActionResult&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<SkillActionResult>) {
  using base::json::Empty;
  using base::json::field;
  return std::tuple{
      field("status", &SkillActionResult::Status),
      field("name", &SkillActionResult::Name),
      field("chain_id", &SkillActionResult::ChainID, Empty::LeftOut),
      field("routing_key", &SkillActionResult::RoutingKey, Empty::LeftOut),
      field("resources", &SkillActionResult::Resources, Empty::LeftOut),
  };
}

// One open instance of an application; the result of "applications.open"
// and "applications.close".
struct ApplicationInstance {
  std::string ApplicationID;
  // A number, in contrast to the textual InstanceID below. Both are written, even as 0 and "".
  int64_t Instance = 0;
  std::string InstanceID;
  std::string ChainID;
  std::string Status;
  std::vector<std::string> Tools;
  // Zero means that no process id is known, and the key is then left out.
  int64_t PID = 0;
  base::Time StartedAt;
  base::Time LastUsedAt;

  bool operator==(const ApplicationInstance&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ApplicationInstance>) {
  using base::json::Empty;
  using base::json::field;
  // An instance of 0 is written but a pid of 0 is not, and chain_id appears even when empty,
  // unlike in SkillActionResult. The two times are dropped while they are zero.
  return std::tuple{
      field("application_id", &ApplicationInstance::ApplicationID),
      field("instance", &ApplicationInstance::Instance),
      field("instance_id", &ApplicationInstance::InstanceID),
      field("chain_id", &ApplicationInstance::ChainID),
      field("status", &ApplicationInstance::Status),
      field("tools", &ApplicationInstance::Tools, Empty::LeftOut),
      field("pid", &ApplicationInstance::PID, Empty::LeftOut),
      field("started_at", &ApplicationInstance::StartedAt, Empty::LeftOut),
      field("last_used_at", &ApplicationInstance::LastUsedAt, Empty::LeftOut),
  };
}

// One installable application; OpenInstances[0] is the one a close acts on.
struct Application {
  std::string ID;
  std::string Name;
  std::string Version;
  std::string Description;
  std::vector<std::string> Keywords;
  std::vector<std::string> UseCases;
  std::string Runtime;
  std::string Source;
  bool IsEnabled = false;
  base::json::Object Config;
  // The order carries meaning, so don't sort or merge this list. A missing key decodes to an empty
  // list, for which OpenInstances[0] is undefined; check for empty first.
  std::vector<ApplicationInstance> OpenInstances;

  bool operator==(const Application&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<Application>) {
  using base::json::Empty;
  using base::json::field;
  // The nested instances are written by their own jsonFields overload, with the same omission
  // rules inside the list as on their own.
  return std::tuple{
      field("id", &Application::ID),
      field("name", &Application::Name),
      field("version", &Application::Version, Empty::LeftOut),
      field("description", &Application::Description, Empty::LeftOut),
      field("keywords", &Application::Keywords, Empty::LeftOut),
      field("use_cases", &Application::UseCases, Empty::LeftOut),
      field("runtime", &Application::Runtime, Empty::LeftOut),
      field("source", &Application::Source, Empty::LeftOut),
      field("is_enabled", &Application::IsEnabled),
      field("config", &Application::Config, Empty::LeftOut),
      field("open_instances", &Application::OpenInstances, Empty::LeftOut),
  };
}

// Parameters of "applications.open"; the client never sets Config.
struct ApplicationOpenParams {
  std::string ID;
  std::string ChainID;
  // While this stays empty, the config key does not appear in the request.
  base::json::Object Config;

  bool operator==(const ApplicationOpenParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ApplicationOpenParams>) {
  using base::json::Empty;
  using base::json::field;
  // A default value gives {"id":""}, and {"a", "c1", {}} gives {"id":"a","chain_id":"c1"}.
  return std::tuple{
      field("id", &ApplicationOpenParams::ID),
      field("chain_id", &ApplicationOpenParams::ChainID, Empty::LeftOut),
      field("config", &ApplicationOpenParams::Config, Empty::LeftOut),
  };
}

// Parameters of "applications.close"; Instance is the instance's id.
struct ApplicationCloseParams {
  // Takes ApplicationInstance::InstanceID, for example "a#1", and not the number in
  // ApplicationInstance::Instance.
  std::string Instance;
  std::string ChainID;

  bool operator==(const ApplicationCloseParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ApplicationCloseParams>) {
  using base::json::Empty;
  using base::json::field;
  // The key "instance" holds a string here but a number in ApplicationInstance, where the same
  // text travels as "instance_id". The two records can't share field entries.
  return std::tuple{
      field("instance", &ApplicationCloseParams::Instance),
      field("chain_id", &ApplicationCloseParams::ChainID, Empty::LeftOut),
  };
}

// Parameters of "applications.install".
struct ApplicationInstallParams {
  std::string Path;

  bool operator==(const ApplicationInstallParams&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<ApplicationInstallParams>) {
  using base::json::field;
  return std::tuple{field("path", &ApplicationInstallParams::Path)};
}

}  // namespace ozmira::protocol
