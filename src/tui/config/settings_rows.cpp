/*
 * Works out the settings rows from the model on each call instead of keeping them. The module list
 * with the token row and the search text decide which fields are listed, and the selection is just
 * two indices into those results. These can fall out of range when the schema, the search or the
 * module changes, so they are clamped, or found again by key, afterwards. Of these functions only
 * applySettingValue changes the held schema.
 */
#include "tui/config/settings_rows.h"

#include <algorithm>

#include "base/format.h"
#include "tui/config/auth_token_row.h"
#include "tui/kit/list_rules.h"

namespace ozmira::tui {
namespace {

std::string moduleTitle(const protocol::ConfigModule& module) {
  const std::string_view title = base::trimSpace(module.Title);
  return title.empty() ? module.Module : std::string(title);
}

// The query must already be lower-cased, as settingsQuery returns it. The parts are searched as
// one text, so a match may run from one into the next: key "a.turns" with title "Max" matches
// "turns max".
bool fieldMatches(const protocol::ConfigModule& module, const protocol::ConfigField& field, std::string_view query) {
  const std::string joined =
      field.Key + " " + field.Title + " " + field.Description + " " + module.Module + " " + module.Title;
  return base::toLower(joined).find(query) != std::string::npos;
}

}  // namespace

bool settingsFieldHiddenInPanel(std::string_view key) {
  return key == "memory.periodic_learning.episodic_enabled" || key == "memory.periodic_learning.cognition_enabled";
}

std::string settingsQuery(const Model& m) { return base::toLower(base::trimSpace(m.settingsSearch.value())); }

std::vector<settingsEntry> settingsEntries(const Model& m, const std::vector<protocol::ConfigModule>& modules) {
  const std::string query = settingsQuery(m);
  std::vector<settingsEntry> rows;
  for (size_t mi = 0; mi < modules.size(); ++mi) {
    // Without a query an index outside the list matches no module and gives no rows, so callers
    // needn't clamp first.
    if (query.empty() && static_cast<int64_t>(mi) != m.settingsModuleIndex) continue;
    const protocol::ConfigModule& module = modules[mi];
    for (size_t fi = 0; fi < module.Fields.size(); ++fi) {
      const protocol::ConfigField& field = module.Fields[fi];
      if (settingsFieldHiddenInPanel(field.Key)) continue;
      if (!query.empty() && !fieldMatches(module, field, query)) continue;
      // Both indices are positions in the module list, not in the result: if a module's first two
      // fields are hidden, its third is row 0 with FieldIndex 2. The field is copied, so an entry
      // doesn't depend on the list it came from.
      rows.push_back({static_cast<int>(mi), static_cast<int>(fi), module.Module, moduleTitle(module), field});
    }
  }
  return rows;
}

std::vector<settingsEntry> settingsEntries(const Model& m) {
  return settingsEntries(m, settingsModulesWithAuthToken(m));
}

std::optional<settingsEntry> selectedSetting(const Model& m) {
  std::vector<settingsEntry> rows = settingsEntries(m);
  if (m.settingsFieldIndex < 0 || m.settingsFieldIndex >= static_cast<int64_t>(rows.size())) return std::nullopt;
  // The rows are local to this call, so the chosen one is moved out rather than copied.
  return std::move(rows[static_cast<size_t>(m.settingsFieldIndex)]);
}

void clampSettingsSelection(Model& m) {
  // The module is clamped first because the rows counted next depend on it. The inner max keeps
  // the upper bound at 0 for an empty list, as std::clamp needs a low bound no greater than the
  // high one.
  const auto modules = static_cast<int64_t>(settingsModulesWithAuthToken(m).size());
  m.settingsModuleIndex = std::clamp<int64_t>(m.settingsModuleIndex, 0, std::max<int64_t>(modules - 1, 0));
  const auto rows = static_cast<int64_t>(settingsEntries(m).size());
  m.settingsFieldIndex = rows == 0 ? 0 : std::clamp<int64_t>(m.settingsFieldIndex, 0, rows - 1);
}

// Looks the row up by key, not by index, so it still finds the setting after a reload has moved
// it.
std::optional<settingsEntry> editedSetting(const Model& m) {
  std::vector<settingsEntry> rows = settingsEntries(m);
  for (settingsEntry& row : rows) {
    if (row.Field.Key == m.settingsEditKey) return std::move(row);
  }
  return std::nullopt;
}

void followEditedSetting(Model& m) {
  if (m.mode != modeSettings || !m.settingsEditing) return;
  const std::vector<settingsEntry> rows = settingsEntries(m);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].Field.Key != m.settingsEditKey) continue;
    m.settingsFieldIndex = static_cast<int64_t>(i);
    return;
  }
}

void moveSettingsModule(Model& m, int delta) {
  // During a search the rows don't depend on the module index, so moving it would change nothing
  // on the list.
  if (!settingsQuery(m).empty()) return;
  const int modules = static_cast<int>(settingsModulesWithAuthToken(m).size());
  m.settingsModuleIndex = wrapIndex(static_cast<int>(m.settingsModuleIndex), delta, modules);
  m.settingsFieldIndex = 0;
  m.authTokenConfirming = false;
}

void openSettings(Model& m, std::string_view query) {
  m.mode = modeSettings;
  m.settingsSearching = false;
  m.settingsEditing = false;
  m.authTokenConfirming = false;
  m.settingsSearch.blur();
  m.settingsSearch.setValue(base::trimSpace(query));
  // Only a query resets the row, as the old index belonged to other rows. Without one the last
  // visit's row is kept, subject to the clamp, which must come after the search text is set.
  if (!m.settingsSearch.value().empty()) m.settingsFieldIndex = 0;
  clampSettingsSelection(m);
}

void applySettingValue(Model& m, std::string_view key, const base::json::Value& value) {
  for (protocol::ConfigModule& module : m.settingsModules) {
    for (protocol::ConfigField& field : module.Fields) {
      if (field.Key != key) continue;
      if (!field.Secret) {
        field.Value = base::json::deepCopy(value);
      } else {
        // A value that isn't text counts as set: 42 stores "***", while "   " stores an empty
        // string. The type is checked first so that get<std::string> runs only on text.
        const bool blankText = value.is_string() && base::trimSpace(value.get<std::string>()).empty();
        field.Value = blankText ? "" : "***";
      }
      return;
    }
  }
}

}  // namespace ozmira::tui
