/*
 * Turns key presses in the memory panel into changes of the model and, where a setting is saved or
 * the schema is loaded, into a command for the caller to run. handleMemoryKey sends each key to
 * the edit handlers while an edit is open and otherwise moves, toggles or opens one. The edit
 * borrows the settings panel's option cursor and text input, so its start and end must change the
 * flags of both panels together.
 */
#include "tui/config/memory_keys.h"

#include <algorithm>
#include <optional>

#include "tui/config/memory_rows.h"
#include "tui/config/settings_keys.h"
#include "tui/config/settings_requests.h"
#include "tui/config/settings_values.h"
#include "tui/kit/list_rules.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {
namespace {

// Every save from this panel goes through here, so busy is claimed before the request exists and
// beginMemoryEdit refuses a second one meanwhile.
term::Cmd saveMemorySetting(Model& m, const std::string& key, base::json::Value value) {
  claimBusy(m, busyAction::settingUpdate);
  m.status = "Saving " + key + "...";
  return updateSettingCmd(m.transport, key, std::move(value));
}

// The rows are counted anew for each step because the setup rows come and go with the settings.
void moveMemoryRow(Model& m, int delta) {
  m.memoryIndex = wrapIndex(static_cast<int>(m.memoryIndex), delta, static_cast<int>(memoryEntries(m).size()));
}

// Only switching on is held back by missing vector setup; switching off is saved at once.
term::Cmd toggleLearning(Model& m, const memoryEntry& row) {
  const bool on = configValueBool(row.Field.Value);
  if (!on) {
    const memoryReadiness readiness = memoryVectorReady(memoryFieldMap(m));
    if (!readiness.ready) {
      // Keeps the setup rows listed after the last missing value is filled in, when they would
      // otherwise be hidden with learning still off.
      m.memorySetupFocus = true;
      selectFirstMemorySetupRow(m);
      m.status = "Configure vector setup first · missing " + memoryMissingText(readiness);
      return {};
    }
  }
  return saveMemorySetting(m, row.Key, base::json::Value(!on));
}

term::Cmd handleMemoryOptionKey(Model& m, const memoryEntry& row, const std::vector<base::json::Value>& options,
                                const std::string& name) {
  // At least 1, because handleMemoryEditKey sends rows without options to the text handler; the
  // clamp on Enter relies on it, its upper bound being n - 1.
  const int n = static_cast<int>(options.size());
  // Space steps to the next option here, although it acts as Enter on the list.
  if (name == " " || name == "j" || name == "l" || name == "tab" || name == "down" || name == "right") {
    m.settingsEnumIndex = wrapIndex(static_cast<int>(m.settingsEnumIndex), +1, n);
  } else if (name == "h" || name == "k" || name == "up" || name == "left" || name == "shift+tab") {
    m.settingsEnumIndex = wrapIndex(static_cast<int>(m.settingsEnumIndex), -1, n);
  } else if (name == "enter") {
    endMemoryEdit(m);
    // A schema that arrived during the edit may hold fewer options.
    const auto chosen = static_cast<size_t>(std::clamp<int64_t>(m.settingsEnumIndex, 0, n - 1));
    return saveMemorySetting(m, row.Key, base::json::deepCopy(options[chosen]));
  } else if (name == "esc") {
    endMemoryEdit(m);
  }
  return {};
}

term::Cmd handleMemoryTextKey(Model& m, const memoryEntry& row, const term::KeyMsg& key) {
  if (key.name == "esc") {
    endMemoryEdit(m);
    return {};
  }
  if (key.name != "enter") return m.settingsInput.update(key);
  auto parsed = parseSettingInput(m.settingsInput.value(), row.Field);
  if (!parsed) {
    // A value that does not parse leaves the edit open with its text, so it can be corrected.
    reportFailure(m, parsed.error().message(), {modeMemory});
    return {};
  }
  endMemoryEdit(m);
  return saveMemorySetting(m, row.Key, std::move(*parsed));
}

}  // namespace

// Clears both editing flags and the input's focus, but leaves the option cursor, which the Enter
// branch above still reads afterwards.
void endMemoryEdit(Model& m) {
  m.memoryEditing = false;
  m.settingsEditing = false;
  m.settingsInput.blur();
}

term::Cmd openMemoryPanel(Model& m) {
  openMemory(m);
  return loadSettingsCmd(m.transport);
}

term::Cmd beginMemoryEdit(Model& m) {
  const std::optional<memoryEntry> row = selectedMemoryEntry(m);
  // The one place where busy blocks an edit from starting; an edit already open keeps taking keys.
  if (!row || m.busy) return {};
  const protocol::ConfigField& field = row->Field;
  // A learning row whose schema type is not boolean cannot be flipped and gets the ordinary
  // editor.
  if (row->Kind == memoryEntryLearning && field.Type == "boolean") return toggleLearning(m, *row);
  m.memoryEditing = true;
  m.settingsEditing = true;
  return beginValueEditor(m, field, memoryFieldOptions(field));
}

term::Cmd handleMemoryEditKey(Model& m, const term::KeyMsg& key) {
  const std::optional<memoryEntry> row = selectedMemoryEntry(m);
  // The row is looked up again on each key; if the list shrank under the edit, the edit is dropped
  // rather than applied to another setting.
  if (!row) {
    endMemoryEdit(m);
    return {};
  }
  const std::vector<base::json::Value> options = memoryFieldOptions(row->Field);
  if (!options.empty()) return handleMemoryOptionKey(m, *row, options, key.name);
  return handleMemoryTextKey(m, *row, key);
}

term::Cmd handleMemoryKey(Model& m, const term::KeyMsg& key) {
  // Comes first so that letters such as "q" or "s" reach the text being typed.
  if (m.memoryEditing) return handleMemoryEditKey(m, key);
  const std::string& name = key.name;
  const int rows = static_cast<int>(memoryEntries(m).size());
  if (name == "j" || name == "down") {
    moveMemoryRow(m, +1);
  } else if (name == "k" || name == "up") {
    moveMemoryRow(m, -1);
  } else if (name == "g" || name == "home") {
    m.memoryIndex = 0;
  } else if (name == "G" || name == "end") {
    m.memoryIndex = std::max(rows - 1, 0);
  } else if (name == "enter" || name == " ") {
    return beginMemoryEdit(m);
  } else if (name == "s") {
    // Set before the selection moves: with setup complete and learning off the setup rows are
    // hidden until this flag is on, and none would be found.
    m.memorySetupFocus = true;
    selectFirstMemorySetupRow(m);
  } else if (name == "r") {
    m.memoryLoading = true;
    m.status = "Refreshing memory settings...";
    return loadSettingsCmd(m.transport);
  } else if (name == "q" || name == "esc") {
    m.mode = modeMain;
    m.memoryEditing = false;
    m.memorySetupFocus = false;
  }
  return {};
}

}  // namespace ozmira::tui
