#pragma once

// Keys of the settings panel, in three layers: an edit in progress takes
// every key, then the search input, then the browsing keys.

#include <string_view>
#include <vector>

#include "protocol/records.h"
#include "term/cmd.h"
#include "term/key.h"
#include "tui/state/model.h"

namespace ozmira::tui {

term::Cmd handleSettingsKey(Model& m, const term::KeyMsg& key);

// The action of Enter on the selected row: a boolean is toggled and saved
// at once, a field with choices gets the choice cursor, any other field the
// text editor. Nothing without a row or while busy.
term::Cmd beginSettingsEdit(Model& m);

// The keys while a row is edited: they act on the setting the edit began
// on, wherever the rows have moved since; once it is no longer listed, the
// edit ends.
term::Cmd handleSettingsEditKey(Model& m, const term::KeyMsg& key);

// The empty editor's text: for a secret "enter new secret · empty clears",
// else the field's placeholder, else one by type.
std::string settingsInputPlaceholder(const protocol::ConfigField& field);

// The value editor on field (the settings and memory panels share it): with
// choices, the one that matches its value is picked (the first when none
// does); otherwise the text input holds the value, masked and empty for a
// secret, and its blink is returned.
term::Cmd beginValueEditor(Model& m, const protocol::ConfigField& field, const std::vector<base::json::Value>& choices);

// Opens the panel with the query as search text and loads the schema and
// the token's status (Ctrl+G and the settings commands).
term::Cmd openSettingsPanel(Model& m, std::string_view query);

// Starts searching: the search input focused, its blink returned.
term::Cmd startSettingsSearch(Model& m);

}  // namespace ozmira::tui
