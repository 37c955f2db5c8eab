#pragma once

// The settings panel's data: the rows it lists (the current module's
// fields, or the matches of a search across every module), the selection
// and module guards, opening the panel, and storing a saved value.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "protocol/records.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// One visible row.
struct settingsEntry {
  int ModuleIndex = 0;      // in settingsModulesWithAuthToken
  int FieldIndex = 0;       // within that module
  std::string ModuleName;   // the module's `module`
  std::string ModuleTitle;  // its trimmed title, or its name
  protocol::ConfigField Field;
};

// The two learning switches the memory panel manages: never rows.
bool settingsFieldHiddenInPanel(std::string_view key);

// The search text, trimmed and lower-cased.
std::string settingsQuery(const Model& m);

// The rows of `modules` (the panel's module list): with a query, the fields
// of every module whose key, title, description, module name and module
// title (joined by blanks, lower-cased) hold it; without one, the current
// module's fields.
std::vector<settingsEntry> settingsEntries(const Model& m, const std::vector<protocol::ConfigModule>& modules);
std::vector<settingsEntry> settingsEntries(const Model& m);

// The row at settingsFieldIndex, if there is one.
std::optional<settingsEntry> selectedSetting(const Model& m);

// The module index into the module list, the row into the rows (0 when
// there are none).
void clampSettingsSelection(Model& m);

// The row of the setting being edited (settingsEditKey), if it is listed.
std::optional<settingsEntry> editedSetting(const Model& m);

// While the panel edits a setting, selects the row of the edited key
// again after the rows changed; no row keeps the selection.
void followEditedSetting(Model& m);

// The next or previous module, wrapping; nothing while a search is set.
void moveSettingsModule(Model& m, int delta);

// Opens the panel with `query` (trimmed) as the search text; searching and
// editing off. The module index is kept from the last visit.
void openSettings(Model& m, std::string_view query);

// Stores a saved value into the schema's first field with that key; a
// secret keeps only whether it is set ("***" or empty).
void applySettingValue(Model& m, std::string_view key, const base::json::Value& value);

}  // namespace ozmira::tui
