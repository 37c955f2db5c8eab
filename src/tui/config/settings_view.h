#pragma once

// The settings panel's screen: a search line, the module column and the
// field column side by side, and the detail pane of the selected field (the
// edit pane while it is edited). Everything is drawn from the state on each
// render. Secret values are never drawn: only whether they are set.

#include <string>
#include <string_view>

#include "protocol/records.h"
#include "tui/config/settings_rows.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The whole screen while the panel is open.
std::string settingsModalView(const Model& m);

// One field row, `width` cells wide.
std::string settingsFieldRow(const Model& m, int width, bool selected, bool searching, const settingsEntry& entry);

// The key a row shows: the whole key while searching, else the key without
// its module's name and ".".
std::string settingsFieldLabel(bool searching, const settingsEntry& entry);

// "title  key", or the key alone when the title is empty or the key itself.
std::string settingsRowLabelPlain(bool searching, const settingsEntry& entry);
// The same fitted into `width` cells, the key dim.
std::string settingsRowLabel(bool searching, int width, const settingsEntry& entry);

// The selected row's plain value text.
std::string settingsSelectedValue(const Model& m, const settingsEntry& entry);

// The first clause of the description, else the trimmed title.
std::string settingsFieldTitle(const protocol::ConfigField& field);
// The text before the earliest of its separators (a separator that stands
// first counts as absent), trimmed.
std::string firstDescriptionClause(std::string_view text);

// The styled value badge of a row.
std::string settingsValueCell(const protocol::ConfigField& field);

// The four-line detail pane of the selected row, or of the setting being
// edited, `width` cells wide.
std::string settingsDetailView(const Model& m, int width);
// The four-line edit pane under `headline`.
std::string settingsEditingDetail(const Model& m, int width, const protocol::ConfigField& field,
                                  std::string_view headline);

// The value being typed: the shared input `inputWidth` cells wide, in a
// line `width` cells wide on the selection background.
std::string settingsEditorLine(const Model& m, int width, int inputWidth);

// The hint line of the detail pane.
std::string settingsActionHint(const protocol::ConfigField& field);

}  // namespace ozmira::tui
