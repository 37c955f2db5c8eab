// The detail pane under the lists: the selected field's headline,
// description and hint, or the edit pane while it is edited.

#include <algorithm>
#include <vector>

#include "base/format.h"
#include "text/lines.h"
#include "text/style.h"
#include "text/truncate.h"
#include "tui/config/auth_token_row.h"
#include "tui/config/settings_values.h"
#include "tui/config/settings_view.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown_wrap.h"

namespace ozmira::tui {
namespace {

const text::Style hintStyle = text::Style().foreground(colorAccent);
const text::Style editingStyle = text::Style().bold(true).foreground(colorAccent);

std::string choiceName(const base::json::Value& choice) { return sanitizeLabelText(configValueText(choice)); }

// The key in bold, then type, secrecy, range and default. A secret's
// default is no more shown than its value: only whether it is set.
std::string headline(const protocol::ConfigField& field) {
  // The parts keep this order whichever of them are present, so an integer field without bounds
  // and with default 30 reads "integer · default 30" after its key.
  std::vector<std::string> parts = {sanitizeLabelText(field.Type)};
  if (field.Secret) parts.push_back("secret");
  if (field.Minimum || field.Maximum) parts.push_back("range " + settingsRangeLabel(field));
  if (field.Secret) {
    parts.push_back(std::string("default ") + (secretValueSet(field.Default) ? "SET" : "EMPTY"));
  } else {
    const std::string shown = sanitizeLabelText(formatConfigScalar(field.Default));
    // A default that formats to nothing but blanks is shown as "-", so the word "default" never
    // stands without a value.
    parts.push_back("default " + (base::trimSpace(shown).empty() ? std::string("-") : shown));
  }
  std::string meta = "   ";
  for (size_t i = 0; i < parts.size(); ++i) meta += (i > 0 ? " · " : "") + parts[i];
  return text::Style().bold(true).foreground(colorText).render(sanitizeLabelText(field.Key)) + dimStyle.render(meta);
}

// Returns exactly two lines, whatever the text: longer ones are cut and shorter ones padded with
// empty lines. settingsDetailView reads elements 0 and 1 without checking the size.
std::vector<std::string> descriptionLines(const protocol::ConfigField& field, int width) {
  std::string description(base::trimSpace(field.Description));
  if (description.empty()) description = firstNonEmpty({field.Title, "No description available."});
  std::vector<std::string> lines = markdownWrapLine(sanitizeLabelText(description), width);
  if (lines.size() > 2) {
    lines.resize(2);
    lines[1] = text::truncate(lines[1], width - 2, "...");
  }
  while (lines.size() < 2) lines.emplace_back();
  // Colour is added last, after wrapping and cutting have worked on the plain text.
  for (std::string& line : lines) line = mutedStyle.render(line);
  return lines;
}

// Needs at least one choice: with none the upper bound of the clamp would be -1, below its lower
// bound, which std::clamp does not allow. settingsEditingDetail checks this before the call.
std::string choiceChips(const Model& m, const protocol::ConfigField& field) {
  // A reload may shorten the choices during an edit. With three choices an index of 4 highlights
  // the last one, index 2, and handleChoiceKey clamps the same way, so the highlighted choice is
  // the one Enter saves.
  const auto chosen = static_cast<size_t>(std::clamp<int64_t>(m.settingsEnumIndex, 0, field.Enum.size() - 1));
  const text::Style chip = text::Style().bold(true).foreground(colorText).background(colorBlue).padding(0, 1);
  std::string out;
  for (size_t i = 0; i < field.Enum.size(); ++i) {
    if (i > 0) out += "  ";
    const std::string name = choiceName(field.Enum[i]);
    // The spaces around an unchosen name match the chip's padding of one cell, so the names stay
    // in place as the highlight moves.
    out += i == chosen ? chip.render(name) : dimStyle.render(" " + name + " ");
  }
  return out;
}

}  // namespace

// The tests follow the order in beginSettingsEdit: token row, boolean, choices, text. A secret
// that has choices therefore gets the choice hint, because it opens the choice cursor and not the
// hidden text editor. Keep both orders alike.
std::string settingsActionHint(const protocol::ConfigField& field) {
  if (field.Key == kAuthTokenKey) {
    return "⏎ enter copies · c/y copies · g regenerates (confirm) · v refreshes · esc cancels";
  }
  if (field.Type == "boolean") return "⏎ enter switches on/off and saves immediately";
  if (field.Enum.empty() && field.Secret) {
    return "⏎ enter edits · type the new secret (hidden) · ⏎ saves · empty clears";
  }
  if (field.Enum.empty()) return "⏎ enter edits · type the new value · ⏎ saves · esc cancels";
  std::string names;
  for (size_t i = 0; i < field.Enum.size(); ++i) names += (i > 0 ? " / " : "") + choiceName(field.Enum[i]);
  // Just the names are clipped, to 48, so a long list of choices does not push out the words on
  // saving after it.
  return "⏎ enter edits · ←→ choose " + clip(names, 48) + " · ⏎ saves";
}

std::string settingsEditorLine(const Model& m, int width, int inputWidth) {
  // Works on a copy, because the width belongs to this drawing alone and the model is const here.
  widgets::TextInput editor = m.settingsInput;
  editor.width = inputWidth;
  const std::string box = text::Style()
                              .width(width)
                              .maxWidth(width)
                              .padding(0, 1)
                              .foreground(colorText)
                              .background(colorSelectionBackground)
                              .render(editor.view());
  // Keeps the first line alone, so the editor takes one row of the pane even if the box was
  // rendered over several.
  return std::string(text::splitLines(box).front());
}

// Both branches return four lines, the same number as the other states of settingsDetailView, so
// the pane keeps its height when an edit begins or ends.
std::string settingsEditingDetail(const Model& m, int width, const protocol::ConfigField& field,
                                  std::string_view headlineText) {
  using lines = std::vector<std::string>;
  const std::string top = text::truncate(headlineText, width, "...");
  if (!field.Enum.empty()) {
    return text::joinLines(lines{top, editingStyle.render("EDITING · choose a value"),
                                 text::truncate(choiceChips(m, field), width, "..."),
                                 hintStyle.render("←→ choose · ⏎ enter saves · esc cancels")});
  }
  return text::joinLines(lines{top, editingStyle.render("EDITING · type the new value"),
                               settingsEditorLine(m, width, std::max(width - 4, 16)),
                               hintStyle.render("⏎ enter saves · esc cancels")});
}

std::string settingsDetailView(const Model& m, int width) {
  using lines = std::vector<std::string>;
  // During an edit the row is found by the setting being edited, not by the selection, so the pane
  // describes the field that the keys act on.
  const std::optional<settingsEntry> row = m.settingsEditing ? editedSetting(m) : selectedSetting(m);
  if (!row) return text::joinLines(lines{dimStyle.render("Select a setting to inspect and edit it."), "", "", ""});
  const protocol::ConfigField& field = row->Field;
  const std::string top = headline(field);
  if (m.settingsEditing) return settingsEditingDetail(m, width, field, top);
  const std::vector<std::string> description = descriptionLines(field, width);
  return text::joinLines(lines{text::truncate(top, width, "..."), description[0], description[1],
                               hintStyle.render(clip(settingsActionHint(field), width))});
}

}  // namespace ozmira::tui
