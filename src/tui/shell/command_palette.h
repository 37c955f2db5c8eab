#pragma once

// The command palette: while the composer holds a slash command being
// typed, the commands whose names begin with it, and once a blank follows
// the command word, completions of its argument. The rows are computed
// afresh from the composer's text and the state's lists at every use; only
// the highlighted position (commandIndex) and the folder "/attach" lists
// (refreshed after every update by refreshCommandPaletteListing) are kept.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "term/cmd.h"
#include "tui/state/command_completion.h"
#include "tui/state/model.h"

namespace ozmira::tui {

struct slashCommandSpec {
  std::string_view name;
  std::string_view description;
  bool takesArgument;  // completing the name leaves a blank after it
};

// The commands the palette offers, in its order.
extern const std::array<slashCommandSpec, 34> slashCommandSpecs;

// The composer text (leading blanks and tabs ignored) beginning with "/"
// on one line: the name rows while no blank or tab follows the command
// word, else its argument rows. Empty for any other text.
std::vector<commandCompletion> commandSuggestions(const Model& m);

// After an update: the folder "/attach" completes in is asked for (the
// command returned) when the composer's argument first points into it, and
// its rows made when the argument changes; both are dropped, and a listing
// on its way is no longer awaited, once the composer no longer holds
// "/attach" and an argument.
term::Cmd refreshCommandPaletteListing(Model& m);

// A row per command whose name begins with the prefix (trimmed, lower-cased).
std::vector<commandCompletion> commandNameSuggestions(std::string_view prefix);

// The palette rows on screen: the row count, at most 5.
int64_t commandPaletteRows(const Model& m);

// The row at commandIndex (kept inside the rows); none without rows.
std::optional<commandCompletion> highlightedCommand(const Model& m);

// commandIndex kept inside the current rows (0 without rows).
void clampCommandIndex(Model& m);

// The palette's lines above the composer box, each exactly `width` cells
// and never wrapped: a window of at most 5 rows around the highlight, the
// label bold in the accent colour in a column of clamp(width/3, 14, 34)
// cells, the description muted; the highlighted row reads "› " and has
// the selection background. Empty without rows.
std::string commandPaletteView(const Model& m, int width);

// The composer becomes the row's Value with the cursor at its end; prompt
// history browsing ends and the highlight goes back to the first row.
void completeCommand(Model& m, const commandCompletion& row);

}  // namespace ozmira::tui
