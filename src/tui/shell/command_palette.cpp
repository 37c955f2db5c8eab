/*
 * Turns the composer's text into completion rows, draws them and puts the chosen one back into the
 * composer. The text is split into a command word and an optional argument: without an argument
 * the rows come from the command table, otherwise from a source picked by the word. Counting,
 * highlighting, clamping and drawing each compute the rows again, so commandIndex can lie past a
 * list that has shrunk; clampCommandIndex should run after such a change and before
 * commandPaletteView, which uses the index as it is.
 */
#include "tui/shell/command_palette.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/format.h"
#include "text/lines.h"
#include "text/style.h"
#include "text/truncate.h"
#include "tui/kit/display_text.h"
#include "tui/kit/list_rules.h"
#include "tui/kit/palette.h"
#include "tui/kit/text_fit.h"
#include "tui/shell/argument_suggestions.h"
#include "tui/shell/composer.h"
#include "tui/shell/model_suggestions.h"
#include "tui/shell/path_suggestions.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/runtime_suggestions.h"
#include "tui/state/settings_queries.h"

namespace ozmira::tui {

// Names must be lower case, because the typed prefix is lowered before it is compared. The 34 has
// to follow the number of rows here and in the header.
const std::array<slashCommandSpec, 34> slashCommandSpecs = {{
    {"/resume", "Attach a session or subagent", true},
    {"/model", "Choose a model inside a provider", true},
    {"/provider", "Manage model providers", false},
    {"/setting", "Configure Ozmira system settings", true},
    {"/config", "Alias for /setting", true},
    {"/memory", "Manage episodic and cognition learning", false},
    {"/runtime", "Manage Ozmira runtime instances", true},
    {"/runtimes", "Alias for /runtime", true},
    {"/plugins", "Manage installed plugins", false},
    {"/plugin", "Alias for /plugins", false},
    {"/skills", "Manage skills for the current chain", false},
    {"/skill", "Alias for /skills", false},
    {"/apps", "Manage applications", true},
    {"/applications", "Alias for /apps", true},
    {"/app", "Alias for /apps", true},
    {"/attach", "Attach a local file path", true},
    {"/attachments", "Review pending attachments", false},
    {"/paste", "Paste clipboard text or image", false},
    {"/detach", "Clear pending attachments", false},
    {"/new", "Start a fresh lazy session", false},
    {"/chains", "Switch session or subagent", false},
    {"/activity", "Browse thinking and tool activity", false},
    {"/search", "Search the current chain", true},
    {"/copy", "Copy latest response or code", true},
    {"/context", "Inspect active project rules", false},
    {"/rules", "Alias for /context", false},
    {"/clear", "Clear the local timeline", false},
    {"/stop", "Interrupt the selected chain and its subagents", false},
    {"/shutdown", "Stop the shared Ozmira daemon", false},
    {"/version", "Open version/update panel", false},
    {"/update", "Open version/update panel · check or apply", true},
    {"/help", "Show commands and shortcuts", false},
    {"/exit", "Exit TUI and keep Ozmira running", false},
    {"/quit", "Alias for /exit", false},
}};

namespace {

// The command must arrive trimmed and in lower case, as it is compared exactly.
std::vector<commandCompletion> argumentSuggestions(const Model& m, const std::string& command,
                                                   std::string_view rawArgument) {
  // Model and path completion get the argument as typed, since case matters in a file path; the
  // other sources get this lowered and trimmed form.
  const std::string query = base::toLower(base::trimSpace(rawArgument));
  if (command == "/copy") return copyArgumentSuggestions(query);
  if (command == "/update") return updateArgumentSuggestions(query);
  if (command == "/resume") return resumeArgumentSuggestions(m, query);
  if (command == "/model") return modelCommandSuggestions(m, rawArgument);
  if (command == "/attach") return attachmentArgumentSuggestions(m, rawArgument);
  if (command == "/runtime" || command == "/runtimes") return runtimeCommandSuggestions(query);
  // "/settings" has no row in the command table but still gets argument rows when it is typed out.
  if (command == "/settings" || command == "/setting" || command == "/config") {
    return settingArgumentSuggestions(m, query);
  }
  // Commands such as /search take an argument but have no rows for it, so the palette is empty
  // once the blank is typed.
  return {};
}

struct typedCommand {
  std::string_view word;                     // "/" and the command word as typed
  std::optional<std::string_view> argument;  // what follows the first blank or tab, once there is one
};

// The slash command on the composer's one line, leading blanks and tabs
// ignored; none for any other text. Views point into `value`.
std::optional<typedCommand> typedCommandOf(std::string_view value) {
  // For text of blanks only the search gives npos; min turns that into the size, so substr returns
  // an empty view instead of throwing.
  const std::string_view text = value.substr(std::min(value.find_first_not_of(" \t"), value.size()));
  if (!text.starts_with("/") || text.find('\n') != std::string_view::npos) return std::nullopt;
  const size_t blank = text.find_first_of(" \t");
  if (blank == std::string_view::npos) return typedCommand{text, std::nullopt};
  // Only the first blank is dropped: "/copy  code" gives the argument " code". "/copy " gives an
  // empty argument, which still counts as one and switches from name rows to argument rows.
  return typedCommand{text.substr(0, blank), text.substr(blank + 1)};
}

}  // namespace

std::vector<commandCompletion> commandSuggestions(const Model& m) {
  // The views in typed point into this string, so it has to live until the rows are made.
  const std::string value = m.input.value();
  const std::optional<typedCommand> typed = typedCommandOf(value);
  if (!typed) return {};
  if (!typed->argument) return commandNameSuggestions(typed->word);
  return argumentSuggestions(m, base::toLower(base::trimSpace(typed->word)), *typed->argument);
}

term::Cmd refreshCommandPaletteListing(Model& m) {
  // Measured before the attachment rows change, for the comparison at the end.
  const int64_t extraRows = composerExtraRows(m);
  const std::string value = m.input.value();
  const std::optional<typedCommand> typed = typedCommandOf(value);
  term::Cmd listing;
  if (typed && typed->argument && base::toLower(base::trimSpace(typed->word)) == "/attach") {
    listing = refreshAttachmentRows(m, *typed->argument);
  } else {
    m.attachFolder.reset();
    m.attachFolderAwaited.clear();
    m.attachRows.reset();
  }
  // Rows made here, or from a listing that has just arrived, change how
  // many sit above the composer: the timeline's viewport takes the new
  // height, so its last lines are never hidden under them.
  if (composerExtraRows(m) != extraRows) resize(m);
  return listing;
}

std::vector<commandCompletion> commandNameSuggestions(std::string_view prefix) {
  const std::string query = base::toLower(base::trimSpace(prefix));
  std::vector<commandCompletion> out;
  for (const slashCommandSpec& spec : slashCommandSpecs) {
    // Matches keep the table's order, and an exact name is not moved up: "/app" gives /apps,
    // /applications and then /app.
    if (!spec.name.starts_with(query)) continue;
    const std::string name(spec.name);
    // The blank goes only into the completed text, where it at once makes an empty argument and so
    // brings up the argument rows; the label stays bare.
    out.push_back({spec.takesArgument ? name + " " : name, name, name, std::string(spec.description)});
  }
  return out;
}

int64_t commandPaletteRows(const Model& m) {
  // Has to agree with the window in commandPaletteView, which also stops at 5, or the space kept
  // for the palette would not fit its lines.
  return std::min<int64_t>(static_cast<int64_t>(commandSuggestions(m).size()), 5);
}

std::optional<commandCompletion> highlightedCommand(const Model& m) {
  const std::vector<commandCompletion> rows = commandSuggestions(m);
  if (rows.empty()) return std::nullopt;
  // Clamps a copy and leaves the model as it is: a stale index of 7 with 3 rows picks the row at
  // index 2.
  return rows[static_cast<size_t>(std::clamp<int64_t>(m.commandIndex, 0, static_cast<int64_t>(rows.size()) - 1))];
}

void clampCommandIndex(Model& m) {
  const auto n = static_cast<int64_t>(commandSuggestions(m).size());
  // Without rows the bounds would be 0 and -1, which std::clamp does not allow, so that case is
  // settled first.
  m.commandIndex = n == 0 ? 0 : std::clamp<int64_t>(m.commandIndex, 0, n - 1);
}

std::string commandPaletteView(const Model& m, int width) {
  const std::vector<commandCompletion> rows = commandSuggestions(m);
  if (rows.empty()) return "";
  const int n = static_cast<int>(rows.size());
  const int highlighted = static_cast<int>(m.commandIndex);
  const listWindow window = visibleWindow(highlighted, n, std::min(n, 5));
  // At width 90 the columns are 30 and 56 cells, and with the two-cell marker 88 are used. At
  // width 20 the floors give 14 and 8, 24 with the marker, so the row has to be cut.
  const int labelWidth = std::clamp(width / 3, 14, 34);
  const int descriptionWidth = std::max(width - labelWidth - 4, 8);
  const text::Style labelStyle = text::Style().bold(true).foreground(colorAccent);

  std::vector<std::string> lines;
  for (int i = window.start; i < window.end; ++i) {
    const commandCompletion& row = rows[static_cast<size_t>(i)];
    // Clipping the label one cell short of its column keeps a blank between it and the
    // description.
    const std::string cells = padRight(labelStyle.render(clip(row.Label, labelWidth - 1)), labelWidth) +
                              mutedStyle.render(clip(row.Description, descriptionWidth));
    // The columns' floors are wider than a narrow composer: the row is cut,
    // never wrapped, so the palette is exactly as many lines as rows.
    if (i == highlighted) {
      // Padded to the full width before the style is applied, so the selection background reaches
      // the right edge.
      lines.push_back(text::Style().foreground(colorText).background(colorSelectionBackground)
                          .render(padRight(text::truncate("› " + cells, width), width)));
    } else {
      lines.push_back(padRight(text::truncate("  " + cells, width), width));
    }
  }
  return text::joinLines(lines);
}

void completeCommand(Model& m, const commandCompletion& row) {
  // Replaces the whole text and not just the typed word, so the Value of an argument row has to
  // carry its command as well.
  m.input.setValue(row.Value);
  resetPromptHistoryNavigation(m);
  // The new text brings a new list, in which the old position would mean an unrelated row.
  m.commandIndex = 0;
}

}  // namespace ozmira::tui
