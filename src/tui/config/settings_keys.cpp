/*
 * Turns keys pressed in the settings panel into changes of the Model and, for loads and saves,
 * into commands returned to the caller. The row concerned is looked up again for each key, so
 * between keys the model holds just an index and the key of the edited setting. An edit starts in
 * beginSettingsEdit, which notes that key and lets beginValueEditor prepare the cursor or the text
 * input. Later keys go to handleSettingsEditKey until Enter hands the new value to saveSetting.
 */
#include "tui/config/settings_keys.h"

#include <algorithm>

#include "base/format.h"
#include "tui/config/auth_token_keys.h"
#include "tui/config/auth_token_requests.h"
#include "tui/config/auth_token_row.h"
#include "tui/config/settings_geometry.h"
#include "tui/config/settings_requests.h"
#include "tui/config/settings_rows.h"
#include "tui/config/settings_values.h"
#include "tui/kit/list_rules.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {
namespace {

int rowCount(const Model& m) { return static_cast<int>(settingsEntries(m).size()); }

int pageRows(const Model& m) {
  return settingsPageRows(settingsModalGeometryFor(static_cast<int>(m.width), static_cast<int>(m.height)).height);
}

// Claims the busy flag before the command is returned, so beginSettingsEdit refuses another edit
// as soon as this key is handled.
term::Cmd saveSetting(Model& m, const std::string& key, base::json::Value value) {
  claimBusy(m, busyAction::settingUpdate);
  m.status = "Saving " + key + "...";
  return updateSettingCmd(m.transport, key, std::move(value));
}

void moveRow(Model& m, int delta) {
  m.settingsFieldIndex = wrapIndex(static_cast<int>(m.settingsFieldIndex), delta, rowCount(m));
}

term::Cmd handleSearchKey(Model& m, const term::KeyMsg& key) {
  const std::string& name = key.name;
  if (name == "up" || name == "ctrl+k") {
    moveRow(m, -1);
  } else if (name == "down" || name == "ctrl+j") {
    moveRow(m, +1);
  } else if (name == "esc" || name == "enter") {
    // Enter keeps the text as a filter, while esc clears it. Clearing changes which rows are
    // listed, so the selection is clamped after the reset.
    m.settingsSearching = false;
    m.settingsSearch.blur();
    if (name == "esc") m.settingsSearch.reset();
    clampSettingsSelection(m);
  } else {
    term::Cmd cmd = m.settingsSearch.update(key);
    // Editing the text can shorten the list, so the old index might lie past its end; the first
    // match is selected instead.
    m.settingsFieldIndex = 0;
    return cmd;
  }
  return {};
}

term::Cmd handleBrowseKey(Model& m, const std::string& name) {
  const int rows = rowCount(m);
  if (name == " " || name == "enter") return beginSettingsEdit(m);
  if (name == "/" || name == "ctrl+f") return startSettingsSearch(m);
  if (name == "j" || name == "down") {
    moveRow(m, +1);
  } else if (name == "k" || name == "up") {
    moveRow(m, -1);
  } else if (name == "g" || name == "home") {
    m.settingsFieldIndex = 0;
  } else if (name == "G" || name == "end") {
    m.settingsFieldIndex = std::max(rows - 1, 0);
  } else if (name == "pgup") {
    m.settingsFieldIndex = std::max<int64_t>(m.settingsFieldIndex - pageRows(m), 0);
  } else if (name == "pgdown") {
    // Without rows the upper bound would be -1 and become the index, hence the test.
    if (rows > 0) m.settingsFieldIndex = std::min<int64_t>(m.settingsFieldIndex + pageRows(m), rows - 1);
  } else if (name == "]" || name == "l" || name == "tab" || name == "right") {
    moveSettingsModule(m, +1);
  } else if (name == "[" || name == "h" || name == "shift+tab" || name == "left") {
    moveSettingsModule(m, -1);
  } else if (name == "r") {
    // The token is marked as loading here because its request is made directly, and a pending
    // confirmation is dropped before the status is fetched anew.
    m.authTokenLoading = true;
    m.authTokenConfirming = false;
    m.status = "Refreshing Ozmira settings...";
    return term::Batch(loadSettingsCmd(m.transport), loadAuthTokenStatusCmd(m.transport));
  } else if (name == "q" || name == "esc") {
    m.mode = modeMain;
  }
  return {};
}

// Expects at least one choice, which handleSettingsEditKey has checked; the clamp and the index
// below rely on it.
term::Cmd handleChoiceKey(Model& m, const settingsEntry& row, const std::string& name) {
  const std::vector<base::json::Value>& choices = row.Field.Enum;
  const int n = static_cast<int>(choices.size());
  if (name == " " || name == "j" || name == "l" || name == "tab" || name == "down" || name == "right") {
    m.settingsEnumIndex = wrapIndex(static_cast<int>(m.settingsEnumIndex), +1, n);
  } else if (name == "h" || name == "k" || name == "up" || name == "left" || name == "shift+tab") {
    m.settingsEnumIndex = wrapIndex(static_cast<int>(m.settingsEnumIndex), -1, n);
  } else if (name == "enter") {
    m.settingsEditing = false;
    const auto chosen = static_cast<size_t>(std::clamp<int64_t>(m.settingsEnumIndex, 0, n - 1));
    // Saves the choice's own JSON value, not its displayed name, so a numeric choice stays a
    // number.
    return saveSetting(m, row.Field.Key, base::json::deepCopy(choices[chosen]));
  } else if (name == "esc") {
    m.settingsEditing = false;
  }
  return {};
}

term::Cmd handleTextEditKey(Model& m, const settingsEntry& row, const term::KeyMsg& key) {
  if (key.name == "esc") {
    m.settingsEditing = false;
    m.settingsInput.blur();
    return {};
  }
  if (key.name != "enter") return m.settingsInput.update(key);
  // Input that does not parse is reported and the editor stays open with its text, ready to be
  // corrected.
  auto parsed = parseSettingInput(m.settingsInput.value(), row.Field);
  if (!parsed) {
    reportFailure(m, parsed.error().message(), {modeSettings});
    return {};
  }
  m.settingsEditing = false;
  m.settingsInput.blur();
  return saveSetting(m, row.Field.Key, std::move(*parsed));
}

}  // namespace

std::string settingsInputPlaceholder(const protocol::ConfigField& field) {
  if (field.Secret) return "enter new secret · empty clears";
  if (!base::trimSpace(field.Placeholder).empty()) return field.Placeholder;
  if (field.Type == "json") return "JSON value";
  if (field.Type == "number") return "number value";
  if (field.Type == "integer") return "integer value";
  return "text value";
}

term::Cmd openSettingsPanel(Model& m, std::string_view query) {
  openSettings(m, query);
  return term::Batch(loadSettingsCmd(m.transport), requestAuthTokenStatus(m));
}

term::Cmd startSettingsSearch(Model& m) {
  m.settingsSearching = true;
  return m.settingsSearch.focus();
}

term::Cmd beginSettingsEdit(Model& m) {
  const std::optional<settingsEntry> row = selectedSetting(m);
  if (!row || m.busy) return {};
  const protocol::ConfigField& field = row->Field;
  // The token row is no setting of the schema: it is never saved through
  // "config.update".
  if (field.Key == kAuthTokenKey) return beginAuthTokenAction(m);
  // The new value is the negation of the listed one, so a toggle needs no editor and leaves
  // settingsEditing untouched.
  if (field.Type == "boolean") return saveSetting(m, field.Key, base::json::Value(!configValueBool(field.Value)));
  m.settingsEditing = true;
  // The setting is remembered by key and not by row, because a reload may reorder the rows before
  // Enter.
  m.settingsEditKey = field.Key;
  return beginValueEditor(m, field, field.Enum);
}

term::Cmd beginValueEditor(Model& m, const protocol::ConfigField& field, const std::vector<base::json::Value>& choices) {
  if (!choices.empty()) {
    // Choices and value are compared as text, by the same function that names the choices in the
    // detail pane.
    const std::string current = configValueText(field.Value);
    const auto match = std::find_if(choices.begin(), choices.end(), [&](const base::json::Value& choice) {
      return configValueText(choice) == current;
    });
    m.settingsEnumIndex = match == choices.end() ? 0 : match - choices.begin();
    return {};
  }
  // The reset matters for a secret: no value is set below, so text from an earlier edit would
  // otherwise remain in the input.
  m.settingsInput.reset();
  m.settingsInput.placeholder = settingsInputPlaceholder(field);
  m.settingsInput.echoMode = field.Secret ? widgets::EchoMode::Password : widgets::EchoMode::Normal;
  if (!field.Secret) m.settingsInput.setValue(formatConfigEditable(field.Value));
  m.settingsInput.cursorEnd();
  return m.settingsInput.focus();
}

term::Cmd handleSettingsEditKey(Model& m, const term::KeyMsg& key) {
  const std::optional<settingsEntry> row = editedSetting(m);
  if (!row) {
    m.settingsEditing = false;
    m.settingsInput.blur();
    return {};
  }
  if (!row->Field.Enum.empty()) return handleChoiceKey(m, *row, key.name);
  return handleTextEditKey(m, *row, key);
}

term::Cmd handleSettingsKey(Model& m, const term::KeyMsg& key) {
  if (m.settingsEditing) return handleSettingsEditKey(m, key);
  if (m.settingsSearching) return handleSearchKey(m, key);
  // An engaged optional means the token handler took the key, even when its command is empty. It
  // is asked before the browsing keys, so it can claim one they share, such as "g".
  if (std::optional<term::Cmd> token = handleAuthTokenKeys(m, key.name)) return std::move(*token);
  return handleBrowseKey(m, key.name);
}

}  // namespace ozmira::tui
