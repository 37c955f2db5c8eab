#pragma once

// The text forms of setting values, the truth of a value, parsing what the
// user typed for a field, and the modified and range rules.

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json.h"
#include "protocol/records.h"

namespace ozmira::tui {

// The generic text form used to compare values and name choices: a text as
// it is, "true"/"false", a number in its shortest form with an exponent
// from 1e+06 up and below 1e-04 ("1e+06", "123456", "0.0001", "1e-05"),
// "<nil>" for null, "[a b]" for a list, "map[k:v ...]" sorted by key.
std::string configValueText(const base::json::Value& value);

// True for true, a non-zero number, and a text that is "true" in any case
// once trimmed; false for everything else.
bool configValueBool(const base::json::Value& value);

// The display form: empty for null, a number in plain decimal ("0.5",
// "1000000"), a text with line feeds as blanks and trimmed, "true"/"false",
// anything else its compact JSON (cut at 4000 bytes and "...").
std::string formatConfigScalar(const base::json::Value& value);

// The editor's prefill: the display form, but a text exactly as it is.
std::string formatConfigEditable(const base::json::Value& value);

// The summary of a field for completions: "●●● set" / "not set" for a
// secret, "on"/"off" for a boolean, else the display form or "-".
std::string formatConfigValue(const protocol::ConfigField& field);

// Whether a secret is set: its value is a text that is not blank.
bool secretValueSet(const base::json::Value& value);

// A secret is modified when set; any other field when the generic form of
// its value differs from that of its default.
bool settingModified(const protocol::ConfigField& field);

// "min-max" in display forms, "..." for a bound that is absent.
std::string settingsRangeLabel(const protocol::ConfigField& field);

// The value to send for the text typed into the field's editor, or the
// error text the status line shows.
base::Result<base::json::Value> parseSettingInput(std::string_view text, const protocol::ConfigField& field);

}  // namespace ozmira::tui
