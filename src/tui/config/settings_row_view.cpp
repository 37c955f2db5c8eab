// The pieces of one settings row: its label, title and value.

#include <algorithm>

#include "base/format.h"
#include "text/style.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/config/auth_token_row.h"
#include "tui/config/settings_values.h"
#include "tui/config/settings_view.h"
#include "tui/kit/display_text.h"
#include "tui/kit/list_rows.h"
#include "tui/kit/palette.h"

namespace ozmira::tui {
namespace {

// Outside text drawn on one row: escapes and line breaks never reach it.
std::string rowText(std::string_view text) { return sanitizeLabelText(text); }

// Lets a title that differs from the key only in case count as a repeat, so the row shows the text
// once.
bool sameIgnoringCase(std::string_view a, std::string_view b) { return base::toLower(a) == base::toLower(b); }

// Shared by the SET and ON badges, so that both look the same.
const text::Style onBadge = text::Style().bold(true).foreground(colorDarkBackground).background(colorGreen);

}  // namespace

// Cuts at the earliest separator found: "Maximum turns, per run. More" has its comma at 13 and its
// full stop later, so "Maximum turns" remains. A full stop counts only with a blank after it,
// which keeps "v1.2" whole. A separator at position 0 is skipped, as cutting there would leave
// nothing. Cuts fall where a separator starts, never inside a multi-byte character.
std::string firstDescriptionClause(std::string_view text) {
  const std::string_view trimmed = base::trimSpace(text);
  size_t cut = trimmed.size();
  for (std::string_view separator : {"。", ",", ";", ":", ". ", ", ", "; ", ": "}) {
    const size_t at = trimmed.find(separator);
    if (at != std::string_view::npos && at != 0) cut = std::min(cut, at);
  }
  return std::string(base::trimSpace(trimmed.substr(0, cut)));
}

// The description's first clause goes before the schema's own title, which serves only when the
// description is blank. Both may be empty; the label then falls back to the key.
std::string settingsFieldTitle(const protocol::ConfigField& field) {
  std::string clause = firstDescriptionClause(field.Description);
  if (!clause.empty()) return clause;
  return std::string(base::trimSpace(field.Title));
}

// In module "general" the key "general.max_turns" shows as "max_turns". A search mixes modules, so
// there the full key stays, as does a key without the module's prefix.
std::string settingsFieldLabel(bool searching, const settingsEntry& entry) {
  const std::string& key = entry.Field.Key;
  const std::string prefix = entry.ModuleName + ".";
  if (!searching && key.starts_with(prefix)) return key.substr(prefix.size());
  return key;
}

// The label without styling or clipping; settingsFieldRow clips it for the selected row.
std::string settingsRowLabelPlain(bool searching, const settingsEntry& entry) {
  const std::string title = rowText(settingsFieldTitle(entry.Field));
  const std::string key = rowText(settingsFieldLabel(searching, entry));
  if (title.empty() || sameIgnoringCase(title, key)) return key;
  return title + "  " + key;
}

std::string settingsRowLabel(bool searching, int width, const settingsEntry& entry) {
  const std::string title = rowText(settingsFieldTitle(entry.Field));
  const std::string key = rowText(settingsFieldLabel(searching, entry));
  if (title.empty() || sameIgnoringCase(title, key)) return clip(key, width);
  const std::string shownTitle = clip(title, std::max(width - 2, 8));
  // With width 30, a title of 13 cells leaves 30 - 13 - 2 = 15 for the key. A title of 24 cells
  // leaves 4, under the minimum of 6, so the key is dropped. The key is clipped before it is
  // styled, so its escapes aren't cut.
  const int rest = width - text::stringWidth(shownTitle) - 2;
  if (rest < 6) return shownTitle;
  return shownTitle + "  " + dimStyle.render(clip(key, rest));
}

// Gives the selected row's value as plain text. The order of the checks matters: a running edit
// hides the stored value, and the token row is itself a secret, so it must be caught before the
// general secret case to show its status label.
std::string settingsSelectedValue(const Model& m, const settingsEntry& entry) {
  const protocol::ConfigField& field = entry.Field;
  if (m.settingsEditing) {
    if (field.Enum.empty()) return "▸ editing below";
    // The enum isn't empty here, so the upper bound is at least 0. The clamp covers an index left
    // over from a longer list of choices.
    const auto at = static_cast<size_t>(std::clamp<int64_t>(m.settingsEnumIndex, 0, field.Enum.size() - 1));
    return "‹ " + rowText(configValueText(field.Enum[at])) + " ›";
  }
  if (field.Key == kAuthTokenKey) return rowText(authTokenStatusLabel(m.authTokenStatus));
  if (field.Secret) return secretValueSet(field.Value) ? "SET" : "EMPTY";
  if (field.Type == "boolean") return configValueBool(field.Value) ? "ON" : "OFF";
  const std::string shown = rowText(formatConfigScalar(field.Value));
  return base::trimSpace(shown).empty() ? "-" : shown;
}

// The value for rows that aren't selected, already styled. Secret is tested before the type and
// the general formatting, so a secret's value is never printed, whatever its type.
std::string settingsValueCell(const protocol::ConfigField& field) {
  if (field.Secret) {
    if (secretValueSet(field.Value)) return onBadge.render(" SET ");
    return text::Style().foreground(colorMuted).background(colorSelectionBackground).render(" EMPTY ");
  }
  if (field.Type == "boolean") {
    if (configValueBool(field.Value)) return onBadge.render(" ON ");
    return text::Style().bold(true).foreground(colorMuted).background(colorSelectionBackground).render(" OFF ");
  }
  const std::string shown = rowText(formatConfigScalar(field.Value));
  if (shown.empty()) return dimStyle.render("-");
  return mutedStyle.render(shown);
}

std::string settingsFieldRow(const Model& m, int width, bool selected, bool searching, const settingsEntry& entry) {
  // At width 80 the value gets 80 / 3 = 26 cells and the label 80 - 26 - 5 = 49. The 5 covers the
  // three leading cells around the mark, a gap of at least one and one free cell at the end.
  const int valueWidth = std::clamp(width / 3, 12, 30);
  const int labelWidth = std::max(width - valueWidth - 5, 8);
  const bool modified = settingModified(entry.Field);
  std::string label, value, mark;
  // The selected row is put together from unstyled pieces, the other from styled ones. Their
  // widths are therefore measured with text::stringWidth below, not by length in bytes.
  if (selected) {
    label = clip(settingsRowLabelPlain(searching, entry), labelWidth);
    value = clip(settingsSelectedValue(m, entry), valueWidth);
    mark = modified ? "✱" : " ";
  } else {
    label = settingsRowLabel(searching, labelWidth, entry);
    value = text::truncate(settingsValueCell(entry.Field), valueWidth, "...");
    mark = modified ? text::Style().foreground(colorAccent).render("✱") : " ";
  }
  // On a narrow panel the sum can go below 1; the floor keeps label and value apart, and the
  // truncation below cuts what no longer fits.
  const int gap = std::max(width - text::stringWidth(label) - text::stringWidth(value) - 4, 1);
  const std::string line = " " + mark + " " + label + std::string(static_cast<size_t>(gap), ' ') + value;
  return selectedRowWithBadge(text::truncate(line, width), "", width, selected);
}

}  // namespace ozmira::tui
