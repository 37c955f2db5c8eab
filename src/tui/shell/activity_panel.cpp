/*
 * Shows the current chain's activity as a searchable list with a detail pane, and handles the
 * keys, clicks and wheel steps that act on it. Input handlers and the view both take their rows
 * from activityEntries, filtered by the same search text, so m.activityIndex means the same row to
 * each of them. The model holds the rest of the shared state: the search input and its mode flag,
 * and the expansion marks kept by row key. Copying sets a status line and returns a command for
 * the caller to run.
 */
#include "tui/shell/activity_panel.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "base/format.h"
#include "text/lines.h"
#include "text/width.h"
#include "tui/kit/display_text.h"
#include "tui/kit/list_rows.h"
#include "tui/kit/list_rules.h"
#include "tui/kit/palette.h"
#include "tui/shell/clipboard.h"

namespace ozmira::tui {
namespace {

const nodeList& chainNodes(const Model& m) {
  // Static so that the returned reference outlives the call when the chain has no entry; find also
  // avoids inserting one.
  static const nodeList none;
  const auto it = m.nodes.find(m.chainID);
  return it == m.nodes.end() ? none : it->second;
}

int count(const activityRowList& rows) { return static_cast<int>(rows.size()); }

// The row the actions work on: the selection, or the last row when the
// list shrank under it.
std::optional<size_t> actedAt(const Model& m, const activityRowList& rows) {
  // An empty list must leave here: std::clamp with bounds 0 and -1 is undefined. Otherwise a stale
  // index falls back to the end, so index 9 in a list of 4 gives 3.
  if (rows.empty()) return std::nullopt;
  return static_cast<size_t>(std::clamp<int64_t>(m.activityIndex, 0, count(rows) - 1));
}

const activityEntry* actedRow(const Model& m, const activityRowList& rows) {
  const std::optional<size_t> at = actedAt(m, rows);
  return at ? &rows[*at] : nullptr;
}

// The flag sends keys to handleSearchKey and the focus goes to the input, so the two change
// together.
void startSearching(Model& m) {
  m.activitySearching = true;
  m.activitySearch.focus();
}

void stopSearching(Model& m) {
  m.activitySearching = false;
  m.activitySearch.blur();
}

// A key not seen before reads as false, so its first flip expands the row. Keyed by row rather
// than position, the mark stays with its entry when the search changes the list.
void flipExpansion(Model& m, const std::string& key) { m.activityExpanded[key] = !m.activityExpanded[key]; }

term::Cmd copyRow(Model& m, const activityEntry* row) {
  if (!row) {
    m.status = "Nothing available to copy";
    return {};
  }
  // Only the status text is sanitized; the command receives the title and details as they are.
  m.status = "Copying " + sanitizeLabelText(row->Title) + "...";
  return copyTextCmd(row->Details, row->Title);
}

// Both esc and enter keep the query and its filter. Any other key resets the selection to the top,
// because the edited query may give a different list; rows was counted before the key.
term::Cmd handleSearchKey(Model& m, const term::KeyMsg& key, int rows) {
  if (key.name == "esc") {
    stopSearching(m);
  } else if (key.name == "enter") {
    stopSearching(m);
    m.activityIndex = std::clamp<int64_t>(m.activityIndex, 0, std::max(rows - 1, 0));
  } else {
    m.activityIndex = 0;
    return m.activitySearch.update(key);
  }
  return {};
}

std::string searchLine(const Model& m) {
  // A query left behind after searching stays on show, since it still filters the list.
  if (m.activitySearching || !m.activitySearch.value().empty()) {
    return text::Style().foreground(colorAccent).render("⌕  ") + m.activitySearch.view();
  }
  return dimStyle.render("⌕  Press / to search this chain");
}

std::string listLine(const activityEntry& row, int w, std::string_view spinner, bool selected) {
  const activityMark mark = activityMarker(row, spinner);
  const std::string head = text::Style().bold(true).foreground(mark.color).render(
      mark.glyph + "  " + clip(sanitizeLabelText(row.Title), std::max(w / 3, 12) - 4));
  // colorDim does not read on the selection's background.
  const std::string sequence = (selected ? mutedStyle : dimStyle).render(fmt::format("#{}", row.Sequence));
  const int headWidth = text::stringWidth(head), sequenceWidth = text::stringWidth(sequence);
  const std::string summary = mutedStyle.render(clip(row.Summary, std::max(w - headWidth - sequenceWidth - 12, 8)));
  // With the 4 spaces around the head, this gap makes the line w - 6 columns wide, the width given
  // to the row renderer, unless the minimum of 1 applies.
  const int gap = std::max(w - headWidth - text::stringWidth(summary) - sequenceWidth - 10, 1);
  return selectedRowWithBadge("  " + head + "  " + summary + std::string(static_cast<size_t>(gap), ' ') + sequence, "",
                              w - 6, selected);
}

void addDetailPane(std::vector<std::string>& lines, const Model& m, const activityRowList& rows, int w, int h,
                   int listRows) {
  const std::optional<size_t> at = actedAt(m, rows);
  if (!at) {
    lines.push_back(mutedStyle.render("Select an entry to inspect details."));
    return;
  }
  // At h = 30 the list takes 9 rows, leaving 9 detail lines when expanded and 3 when not. At h =
  // 20 both come to 2, so expanding changes nothing.
  const int tall = std::max(h - listRows - 12, 2);
  const auto open = m.activityExpanded.find(rows[*at].Key);
  const int height = open != m.activityExpanded.end() && open->second ? tall : std::min(tall, 3);
  for (const std::string& line : m.activityRows.detailLines(rows.shared(*at), w - 6, height)) lines.push_back(line);
}

// The body lines: the search line, the list, and the detail pane.
std::vector<std::string> activityBody(const Model& m, const modalRect& rect, const activityRowList& rows) {
  const int w = rect.width, n = count(rows), listRows = activityListRows(rect.height);
  const int selected = static_cast<int>(m.activityIndex);
  std::vector<std::string> lines{searchLine(m), ""};
  const listWindow window = visibleWindow(selected, n, listRows);
  for (int i = window.start; i < window.end; ++i) {
    lines.push_back(listLine(rows[static_cast<size_t>(i)], w, spinnerGlyph(m), i == selected));
  }
  if (n == 0) lines.push_back(mutedStyle.render("No matching activity in this chain."));
  // Padding short lists keeps the DETAIL heading on the same line however many rows match. The
  // floor of 0 matters because a negative width would become a huge size_t.
  const std::string blankRow(static_cast<size_t>(std::max(w - 6, 0)), ' ');
  while (static_cast<int>(lines.size()) < listRows + 2) lines.push_back(blankRow);
  lines.emplace_back();
  lines.push_back(dimStyle.render("DETAIL"));
  addDetailPane(lines, m, rows, w, rect.height, listRows);
  return lines;
}

std::string activitySubtitle(const Model& m) {
  if (m.status.starts_with("Copied ") || m.status.starts_with("Copy failed:")) return sanitizeLabelText(m.status);
  return "Grouped thinking, tools, results, and conversation events";
}

}  // namespace

const activityRowList& activityEntries(const Model& m) {
  const nodeList& nodes = chainNodes(m);
  return m.activityRows.rows(m.chainID, nodes.list(), nodes.stamps(), m.activitySearch.value());
}

void openActivity(Model& m, std::string_view query) {
  m.mode = modeActivity;
  stopSearching(m);
  // The query is set before activityEntries is called below, which filters by it. With a query the
  // selection starts at the first match, without one at the last entry.
  m.activitySearch.setValue(base::trimSpace(query));
  if (!m.activitySearch.value().empty()) {
    m.activityIndex = 0;
  } else {
    m.activityIndex = std::max(count(activityEntries(m)) - 1, 0);
  }
}

// Height 21 gives 7 rows; 10 is raised to 4 and 40 is cut to 9. Drawing and click handling must
// share this figure.
int activityListRows(int height) { return std::clamp((height - 7) / 2, 4, 9); }

term::Cmd handleActivityKey(Model& m, const term::KeyMsg& key) {
  const activityRowList& rows = activityEntries(m);
  const int n = count(rows);
  // Checked before the commands, so that letters such as q, c and j are typed into the query.
  if (m.activitySearching) return handleSearchKey(m, key, n);
  const std::string& name = key.name;
  const int selected = static_cast<int>(m.activityIndex);
  if (name == "k" || name == "up") {
    m.activityIndex = moveClamped(selected, -1, n);
  } else if (name == "j" || name == "down") {
    m.activityIndex = moveClamped(selected, +1, n);
  } else if (name == "g" || name == "home") {
    m.activityIndex = 0;
  } else if (name == "G" || name == "end") {
    m.activityIndex = std::max(n - 1, 0);
  } else if (name == "enter" || name == " ") {
    if (const activityEntry* row = actedRow(m, rows)) flipExpansion(m, row->Key);
  } else if (name == "c" || name == "ctrl+y") {
    return copyRow(m, actedRow(m, rows));
  } else if (name == "/" || name == "ctrl+f") {
    startSearching(m);
  } else if (name == "q" || name == "esc") {
    m.mode = modeMain;
  }
  return {};
}

// Row counts from the top of the lines activityBody builds: 0 is the search line, 1 is blank and
// the list starts at 2. With the window starting at entry 5, row 4 is entry 7. A first click
// selects an entry, and a click on the selected one flips its expansion.
void handleActivityMouse(Model& m, const modalRect& rect, int row) {
  if (row == 0) {
    startSearching(m);
    return;
  }
  const int listRows = activityListRows(rect.height);
  if (row < 2 || row > listRows + 1) return;
  const activityRowList& rows = activityEntries(m);
  const int n = count(rows);
  if (n == 0) return;
  const int clicked = visibleWindow(static_cast<int>(m.activityIndex), n, listRows).start + row - 2;
  // Padding below a short list selects nothing.
  if (clicked >= n) return;
  if (clicked == m.activityIndex) {
    flipExpansion(m, rows[static_cast<size_t>(clicked)].Key);
  } else {
    m.activityIndex = clicked;
  }
}

void handleActivityWheel(Model& m, int step) {
  m.activityIndex = moveClamped(static_cast<int>(m.activityIndex), step, count(activityEntries(m)));
}

std::string activityModalView(const Model& m) {
  const int width = static_cast<int>(m.width), height = static_cast<int>(m.height);
  const modalRect rect = modalGeometryFor(width, height);
  const activityRowList& rows = activityEntries(m);
  const std::string footer =
      fmt::format("↑↓ select   enter expand   / search   c copy   esc close                 {}/{}",
                  safePosition(static_cast<int>(m.activityIndex), count(rows)), count(rows));
  return renderModal(width, height, rect, "Activity", activitySubtitle(m), text::joinLines(activityBody(m, rect, rows)),
                     footer);
}

// Chooses from the chain's nodes, not the filtered rows, so the panel's search has no effect here.
copyChoice copyTarget(const Model& m, std::string_view argument) {
  return copyTargetIn(chainNodes(m).list(), argument);
}

term::Cmd copyTargetCmd(Model& m, std::string_view argument) {
  copyChoice choice = copyTarget(m, argument);
  if (choice.text.empty()) {
    m.status = "Nothing available to copy";
    return {};
  }
  // The label must be read before the next line moves it away.
  m.status = "Copying " + choice.label + "...";
  return copyTextCmd(std::move(choice.text), std::move(choice.label));
}

}  // namespace ozmira::tui
