/*
 * Builds protocol records with just the fields that the panel tests look at; whatever is not set
 * keeps the record's default.
 */
#pragma once

// Plugins, skills and applications for the extension panels' tests.

#include <string>
#include <vector>

#include "protocol/records.h"

namespace ozmira::tui::testing_extensions {

// With name and status left blank, the panel falls back to the id as the name and to "enabled" or
// "disabled" in the badge.
inline protocol::Plugin plugin(std::string id, bool enabled, std::string name = "", std::string status = "") {
  protocol::Plugin p;
  p.ID = std::move(id);
  p.Name = std::move(name);
  p.IsEnabled = enabled;
  p.Status = std::move(status);
  return p;
}

inline protocol::Skill skill(std::string name, bool active) {
  protocol::Skill s;
  s.Name = std::move(name);
  s.IsActive = active;
  return s;
}

// The number matters for display only when the id is blank: "notes" with 2 is then shown as
// "notes.2".
inline protocol::ApplicationInstance instance(std::string applicationID, int64_t number, std::string id) {
  protocol::ApplicationInstance i;
  i.ApplicationID = std::move(applicationID);
  i.Instance = number;
  i.InstanceID = std::move(id);
  return i;
}

// Enabled in every case, and closed unless instances are passed in.
inline protocol::Application application(std::string id, std::vector<protocol::ApplicationInstance> open = {}) {
  protocol::Application a;
  a.ID = std::move(id);
  a.IsEnabled = true;
  a.OpenInstances = std::move(open);
  return a;
}

// `count` plugins p0, p1, ..., the even ones enabled.
inline std::vector<protocol::Plugin> plugins(int count) {
  std::vector<protocol::Plugin> list;
  for (int i = 0; i < count; ++i) list.push_back(plugin("p" + std::to_string(i), i % 2 == 0));
  return list;
}

}  // namespace ozmira::tui::testing_extensions
