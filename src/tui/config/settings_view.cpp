/*
 * Draws the settings panel from the model, which it reads and does not change. The entry function
 * works out the panel's sizes, then builds the module list and the visible entries once and hands
 * them to the drawing helpers, so the columns, the header count and the footer position agree.
 * Search line, header, the two columns and the detail pane are stacked into the content, and the
 * modal frame adds title, subtitle and footer.
 */
#include "tui/config/settings_view.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/format.h"
#include "text/layout.h"
#include "text/lines.h"
#include "text/style.h"
#include "text/width.h"
#include "tui/config/auth_token_row.h"
#include "tui/config/settings_geometry.h"
#include "tui/kit/display_text.h"
#include "tui/kit/list_rows.h"
#include "tui/kit/list_rules.h"
#include "tui/kit/palette.h"
#include "tui/kit/panel_frame.h"

namespace ozmira::tui {
namespace {

const text::Style headingStyle = text::Style().bold(true).foreground(colorMuted);

// Fills up with blank lines of the full width, so both columns match the divider's height and the
// text to the right stays aligned. A list that is already long enough is left as it is.
std::vector<std::string> padLines(std::vector<std::string> lines, int count, int width) {
  while (static_cast<int>(lines.size()) < count) lines.emplace_back(static_cast<size_t>(width), ' ');
  return lines;
}

std::string moduleColumn(const Model& m, const std::vector<protocol::ConfigModule>& modules, int width, int rows,
                         bool searching) {
  const int count = static_cast<int>(modules.size());
  const int current = static_cast<int>(m.settingsModuleIndex);
  // Only the rows of this window are drawn, so a list longer than the column follows the current
  // index.
  const listWindow window = visibleWindow(current, count, rows);
  std::vector<std::string> lines;
  for (int i = window.start; i < window.end; ++i) {
    const protocol::ConfigModule& module = modules[static_cast<size_t>(i)];
    const std::string fields = std::to_string(module.Fields.size());
    const std::string_view title = base::trimSpace(module.Title);
    const int countWidth = text::stringWidth(fields);
    // Two blanks stand before the title and one after the count; reserving five cells leaves a gap
    // of at least two. At width 24, "General" with count 6 gets a gap of 24 - 7 - 1 - 3 = 13, and
    // 2 + 7 + 13 + 1 + 1 fills the 24 cells.
    const std::string shown = clip(sanitizeLabelText(title.empty() ? module.Module : title), width - countWidth - 5);
    // The minimum of 1 keeps a very narrow column from turning a negative gap into a huge unsigned
    // length.
    const int gap = std::max(width - text::stringWidth(shown) - countWidth - 3, 1);
    const std::string line = "  " + shown + std::string(static_cast<size_t>(gap), ' ') + fields + " ";
    // Matches may come from several modules, so no module is highlighted during a search.
    lines.push_back(searching ? dimStyle.width(width).render(line) : selectedRow(line, width, i == current));
  }
  return text::joinLines(padLines(std::move(lines), rows, width));
}

std::string fieldColumn(const Model& m, const std::vector<settingsEntry>& rows, int width, int lines,
                        bool searching) {
  const int count = static_cast<int>(rows.size());
  const int selected = static_cast<int>(m.settingsFieldIndex);
  const listWindow window = visibleWindow(selected, count, lines);
  std::vector<std::string> out;
  for (int i = window.start; i < window.end; ++i) {
    out.push_back(settingsFieldRow(m, width, i == selected, searching, rows[static_cast<size_t>(i)]));
  }
  if (out.empty()) {
    // The query is clipped to 24 cells so that a long one leaves room for the closing quote.
    const std::string empty = searching ? "  No settings match “" + clip(m.settingsSearch.value(), 24) + "”"
                                        : std::string("  No settings in this module");
    out.push_back(mutedStyle.width(width).render(empty));
  }
  return text::joinLines(padLines(std::move(out), lines, width));
}

std::string searchLine(const Model& m) {
  // The input stays visible after typing has ended as long as it holds text, even blanks, so a
  // filter in force can be seen.
  if (m.settingsSearching || !m.settingsSearch.value().empty()) {
    return text::Style().foreground(colorAccent).render("⌕  ") + m.settingsSearch.view();
  }
  return dimStyle.render("⌕  Press / to search every module");
}

std::string settingsSubtitle(const Model& m, const std::vector<protocol::ConfigModule>& modules, bool searching) {
  // A pending confirmation outranks a revealed token, and both outrank the module's description,
  // because their keys are explained here.
  if (m.authTokenConfirming) return "Confirm regenerate API auth token · Enter confirms · esc cancels";
  if (!base::trimSpace(m.authTokenRevealed).empty()) {
    return "API auth token ready · press c/enter to copy · g regenerates";
  }
  // The index may be past the end: 9 among four modules picks the last. The list must not be
  // empty, since the upper bound is its size less one.
  const size_t current = static_cast<size_t>(std::clamp<int64_t>(m.settingsModuleIndex, 0, modules.size() - 1));
  const std::string& description = modules[current].Description;
  if (!searching && !base::trimSpace(description).empty()) return sanitizeLabelText(description);
  return "Live Ozmira runtime configuration · saved values apply immediately";
}

}  // namespace

std::string settingsModalView(const Model& m) {
  const int screenWidth = static_cast<int>(m.width), screenHeight = static_cast<int>(m.height);
  const modalRect rect = settingsModalGeometryFor(screenWidth, screenHeight);
  // Border and padding take three cells on either side, so a panel of 102 leaves 96.
  const int contentWidth = rect.width - 6;
  const int rows = settingsPageRows(rect.height);
  const int moduleWidth = settingsModuleColumnWidth(rect.width);
  const int fieldWidth = settingsFieldColumnWidth(rect.width);
  const std::vector<protocol::ConfigModule> modules = settingsModulesWithAuthToken(m);
  const std::vector<settingsEntry> entries = settingsEntries(m, modules);
  const bool searching = !settingsQuery(m).empty();
  const int count = static_cast<int>(entries.size());

  // The three blanks stand above the divider, so both headings line up with their columns: 24 + 3
  // + 69 = 96.
  const std::string header = text::joinHorizontal(
      {headingStyle.width(moduleWidth).render("MODULES"), "   ",
       headingStyle.width(fieldWidth).render(fmt::format("{}  {}", searching ? "MATCHES" : "SETTINGS", count))});
  const std::string body =
      text::joinHorizontal({moduleColumn(m, modules, moduleWidth, rows, searching), verticalDivider(rows),
                            fieldColumn(m, entries, fieldWidth, rows, searching)});
  const std::string content = text::joinLines(
      std::vector<std::string>{searchLine(m), "", header, body, "", settingsDetailView(m, contentWidth)});
  const std::string footer =
      m.settingsEditing
          ? std::string("enter save   esc cancel edit")
          : fmt::format("←→ module   ↑↓ setting   enter edit   / search   esc close   {}/{}",
                        safePosition(static_cast<int>(m.settingsFieldIndex), count), count);
  // Module descriptions can be of any length, so the subtitle is cut to one content line.
  return renderModal(screenWidth, screenHeight, rect, "Ozmira Settings",
                     clip(settingsSubtitle(m, modules, searching), contentWidth), content, footer);
}

}  // namespace ozmira::tui
