/*
 * Holds the table of slash commands and draws it as a modal panel. A tall panel gets one command
 * per row with notes on mouse and keys, a lower one gets two columns and a short key line. Both
 * layouts read the same table, but the array size, the row count of the first layout and the split
 * of the second are separate numbers that all rely on 20 entries and must change together.
 */
#include "tui/shell/help_panel.h"

#include <algorithm>
#include <vector>

#include "text/lines.h"
#include "text/style.h"
#include "tui/kit/display_text.h"
#include "tui/state/model.h"
#include "tui/kit/palette.h"
#include "tui/kit/panel_frame.h"
#include "tui/kit/styled_lines.h"

namespace ozmira::tui {

// The order is the reading order in one column. In two columns the first ten entries go left and
// the last ten right, so /resume stands beside /activity. Too many entries do not compile, while
// too few leave empty rows at the end.
const std::array<helpCommand, 20> helpCommandTable = {{
    {"/resume", "Attach a project session or nested subagent"},
    {"/model", "Choose a model inside a provider"},
    {"/provider", "Create, edit, refresh, and sync providers"},
    {"/setting", "Edit Ozmira system configuration in place · Ctrl+G"},
    {"/attach", "Attach a local file; pasted or dropped paths work too"},
    {"/attachments", "Review details or remove pending attachments"},
    {"/paste", "Paste clipboard text or image · Ctrl+V"},
    {"/detach", "Clear pending attachments"},
    {"/new", "Detach; create a session only after the next message"},
    {"/chains", "Open the session and subagent switcher"},
    {"/activity", "Browse grouped thinking, tools, and results"},
    {"/search", "Search the current chain · Ctrl+F"},
    {"/copy", "Copy the latest response or code · Ctrl+Y"},
    {"/context", "Inspect project rules and session snapshot drift"},
    {"/clear", "Clear only the local timeline view"},
    {"/stop", "Interrupt this chain and active descendant subagents"},
    {"/shutdown", "Stop the shared Ozmira daemon after confirmation"},
    {"/version", "Open version/update panel with build and install info"},
    {"/update", "Open version/update panel · check or apply"},
    {"/exit", "Leave this TUI while Ozmira keeps running"},
}};

namespace {

// The one-column layout needs 23 body rows: 20 commands, a blank, two lines.
constexpr int oneColumnRows = 23;

std::vector<std::string> oneColumnBody() {
  std::vector<std::string> lines;
  for (const helpCommand& row : helpCommandTable) lines.push_back(commandLine(row.command, row.description));
  lines.emplace_back();
  lines.push_back(mutedStyle.render("Mouse") +
                  "  click chains, tools, providers, models, settings, attachments, and activity rows");
  // "Keys" is followed by one blank more than "Mouse", so both texts start in the same column.
  lines.push_back(mutedStyle.render("Keys") +
                  "   esc stop · ctrl+o tool details · ctrl+t compact/full · ctrl+g settings · pgup/pgdn timeline · "
                  "ctrl+end latest · alt+↑/↓ history · tab subagents");
  return lines;
}

std::vector<std::string> twoColumnBody(int panelWidth) {
  // Of the 9 cells, 3 are the gap between the columns and 6 are left free, as for the key line
  // below. A panel of 100 gives 45 on the left and 46 on the right: 45 + 3 + 46 = 94. Below 57 the
  // left column stays at 24.
  const int left = std::max((panelWidth - 9) / 2, 24);
  const int right = std::max(panelWidth - left - 9, 20);
  std::vector<std::string> lines;
  for (size_t i = 0; i < 10; ++i) {
    const helpCommand& a = helpCommandTable[i];
    const helpCommand& b = helpCommandTable[i + 10];
    lines.push_back(compactCommandLine(a.command, a.description, left) + "   " +
                    compactCommandLine(b.command, b.description, right));
  }
  lines.emplace_back();
  lines.push_back(dimStyle.render(
      clip("Esc×2 stop · Ctrl+O tools · Ctrl+T compact/full · PgUp/PgDn timeline · Ctrl+End latest · Tab chains",
           panelWidth - 6)));
  return lines;
}

}  // namespace

std::string compactCommandLine(std::string_view command, std::string_view description, int width) {
  // A third of the width, held between 9 and 13: a width of 45 gives 15 and is lowered to 13, one
  // of 24 gives 8 and is raised to 9. The name is clipped one cell shorter, so a blank stays
  // before the description; "/attachments" with its 12 cells just fits at 13.
  const int commandWidth = std::clamp(width / 3, 9, 13);
  const std::string commandCell =
      text::Style().bold(true).foreground(colorAccent).width(commandWidth).render(clip(command, commandWidth - 1));
  const std::string descriptionCell = mutedStyle.render(clip(description, std::max(width - commandWidth, 4)));
  return text::Style().width(width).render(commandCell + descriptionCell);
}

std::string helpModalView(const Model& m) {
  const int width = static_cast<int>(m.width);
  const int height = static_cast<int>(m.height);
  const modalRect rect = modalGeometryFor(width, height);
  // The body gets 8 rows less than the panel, so one column needs a panel of at least 31 rows. At
  // 30 the two-column body is used, which takes only 12 rows.
  const std::vector<std::string> lines =
      rect.height - 8 >= oneColumnRows ? oneColumnBody() : twoColumnBody(rect.width);
  return renderModal(width, height, rect, "Commands & Shortcuts", "Everything remains keyboard-first and mouse-friendly",
                     text::joinLines(lines), "enter / esc close");
}

}  // namespace ozmira::tui
