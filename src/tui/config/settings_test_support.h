/*
 * Supplies settings data to tests in two ways: one helper assembles a single field by hand, the
 * other parses a fixed JSON text into the module list that a view test loads into its model. Both
 * return fresh objects, so a test can alter what it got without affecting another one. Parse and
 * decode failures are reported through gtest expectations.
 */
#pragma once

// A schema for the settings tests: every field type, a secret, choices,
// bounds, the memory panel's hidden switches, and three modules.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/record.h"
#include "protocol/records.h"

namespace ozmira::tui::testing_settings {

// A field of the schema with its value and default.
inline protocol::ConfigField field(std::string key, std::string type, base::json::Value value = nullptr,
                                   base::json::Value def = nullptr) {
  // Members not named here, such as Secret, Enum and the bounds, keep their defaults; a test sets
  // them on the returned copy.
  protocol::ConfigField f;
  f.Key = std::move(key);
  f.Type = std::move(type);
  f.Value = std::move(value);
  f.Default = std::move(def);
  return f;
}

// Order and counts matter: tests address entries by position (module 1, field 0 is the API key)
// and golden screens show 6, 2 and 3 fields. Values that differ from their defaults, such as 30
// against 20, draw the modified mark.
inline constexpr const char* kSettingsSchemaJSON = R"({"modules": [
  {"module": "general", "title": "General", "description": "Core runtime behaviour", "fields": [
    {"key": "general.log_level", "type": "string", "description": "Log verbosity, one of the levels",
     "enum": ["debug", "info", "warn"], "value": "info", "default": "info"},
    {"key": "general.max_turns", "type": "integer", "description": "Turn limit per message",
     "minimum": 1, "maximum": 100, "value": 30, "default": 20},
    {"key": "general.temperature", "type": "number", "title": "Temperature", "minimum": 0, "maximum": 2,
     "value": 0.7, "default": 0.7},
    {"key": "general.stream", "type": "boolean", "title": "Stream replies", "value": true, "default": true},
    {"key": "general.tags", "type": "json", "description": "Extra tags", "value": ["a", "b"], "default": []},
    {"key": "general.workspace", "type": "string", "placeholder": "absolute path", "value": "/srv/work",
     "default": ""}
  ]},
  {"module": "provider", "title": "Provider", "fields": [
    {"key": "provider.api_key", "type": "string", "secret": true, "description": "Upstream key",
     "value": "sk-live-SECRET", "default": "sk-default-SECRET"},
    {"key": "provider.base_url", "type": "string", "description": "Upstream base URL",
     "value": "https://api.example", "default": "https://api.example"}
  ]},
  {"module": "memory", "title": "Memory", "fields": [
    {"key": "memory.periodic_learning.episodic_enabled", "type": "boolean", "value": false, "default": false},
    {"key": "memory.periodic_learning.cognition_enabled", "type": "boolean", "value": false, "default": false},
    {"key": "memory.retention_days", "type": "integer", "description": "Days to keep", "value": 14,
     "default": 14}
  ]}
]})";

inline std::vector<protocol::ConfigModule> settingsSchema() {
  auto value = base::json::parse(kSettingsSchemaJSON);
  EXPECT_TRUE(value.has_value());
  // parseSettingInput puts typed JSON through the same pass, so numbers here and there share one
  // form.
  base::json::numbersThroughDouble(*value);
  auto schema = base::json::decode<protocol::ConfigSchemaResult>(*value);
  EXPECT_TRUE(schema.has_value());
  // A failed decode has already failed the test; the empty list avoids reading an absent result.
  return schema ? schema->Modules : std::vector<protocol::ConfigModule>{};
}

}  // namespace ozmira::tui::testing_settings
