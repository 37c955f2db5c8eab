/*
 * Draws the memory panel as text from the model, which it reads and does not change.
 * memoryModalView picks the loading message or the list, and renderModal puts the frame, titles
 * and footer around it. The list body is the setup line, a blank, then a window of rows, with the
 * selected row's text and, during an edit, the editor directly under that row. Mouse handling
 * counts on this order of lines, so a line added here moves the click targets too.
 */
#include "tui/config/memory_view.h"

#include <algorithm>
#include <vector>

#include "base/format.h"
#include "text/layout.h"
#include "text/lines.h"
#include "text/style.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/config/memory_geometry.h"
#include "tui/config/memory_rows.h"
#include "tui/config/settings_values.h"
#include "tui/config/settings_view.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"
#include "tui/kit/list_rows.h"
#include "tui/kit/list_rules.h"
#include "tui/kit/palette.h"
#include "tui/kit/text_fit.h"

namespace ozmira::tui {
namespace {

std::string memorySetupLine(const Model& m, int width) {
  const std::map<std::string, protocol::ConfigField> fields = memoryFieldMap(m);
  const memoryReadiness readiness = memoryVectorReady(fields);
  std::string line;
  if (readiness.ready) {
    // The map holds the seven fields whether or not the schema has them, so at() finds the
    // backend.
    const std::string backend = formatConfigScalar(fields.at(std::string(kVectorBackendKey)).Value);
    line = "Vector setup ready · backend " + firstNonEmpty({backend, "in-process"});
  } else {
    line = "Vector setup incomplete · missing " + memoryMissingText(readiness);
  }
  // Clipped before it is coloured, so the width counts visible text and no colour codes.
  return text::Style().foreground(colorAccent).render(clip(line, width));
}

std::string memoryRow(const memoryEntry& row, int panelWidth, bool selected) {
  const int width = panelWidth - 6;
  const std::string badge = settingsValueCell(row.Field);
  // Makes the badges end in one column: on a 96-wide panel the label gets 84 less the badge, so
  // indent, label and badge fill 86 of the 90 cells. On narrow panels the label keeps 18 cells and
  // the line may be cut below.
  const int labelWidth = std::max(18, panelWidth - text::stringWidth(badge) - 12);
  const std::string prefix = row.Kind == memoryEntryLearning ? "Learning · " : "Setup · ";
  const std::string label = clip(prefix + row.Title, labelWidth);
  // Kept at 1 or more, so that label and badge do not touch and the count is never negative when
  // it is cast to size_t.
  const int gap = std::max(labelWidth - text::stringWidth(label), 1);
  const std::string line = "  " + label + std::string(static_cast<size_t>(gap), ' ') + badge;
  if (selected) return selectedRowWithBadge(line, "", width, true);
  return dimStyle.render(padRight(text::truncate(line, width), width));
}

std::string memoryDetailLine(const memoryEntry& row, int width) {
  std::string detail = row.Description;
  // A switch that is already on gets no hint, even if setup is incomplete.
  const bool switchedOff = row.Kind == memoryEntryLearning && !configValueBool(row.Field.Value);
  if (switchedOff && !row.ReadyHint.empty()) detail += " · " + row.ReadyHint;
  return "    " + mutedStyle.render(clip(detail, width));
}

std::vector<std::string> memoryBody(const Model& m, const modalRect& rect) {
  const int w = rect.width;
  const int rows = memoryWindowRows(rect.height);
  const std::vector<memoryEntry> entries = memoryEntries(m);
  const int selected = static_cast<int>(m.memoryIndex);
  // The detail lines are indented by four, so w - 10 makes them end at the content width of w - 6.
  const int detailWidth = std::max(12, w - 10);
  std::vector<std::string> body = {memorySetupLine(m, w - 6), ""};
  const listWindow window = visibleWindow(selected, static_cast<int>(entries.size()), rows);
  for (int i = window.start; i < window.end; ++i) {
    const memoryEntry& row = entries[static_cast<size_t>(i)];
    body.push_back(memoryRow(row, w, i == selected));
    if (i != selected) continue;
    body.push_back(memoryDetailLine(row, detailWidth));
    if (m.memoryEditing) body.push_back(memoryEditingDetail(m, detailWidth, row.Field));
  }
  while (static_cast<int>(body.size()) < rows + 4) body.emplace_back();
  // The padding above allows for the setup line, the blank, the window's rows, the detail and the
  // editor, hence rows + 4. Opening an edit therefore does not change the body's height.
  return body;
}

// options must not be empty, as size() - 1 would wrap round; memoryEditingDetail checks that. The
// index may be out of date: 5 with two options highlights the last one.
std::string memoryOptionChips(const Model& m, const std::vector<base::json::Value>& options) {
  const auto chosen = static_cast<size_t>(std::clamp<int64_t>(m.settingsEnumIndex, 0, options.size() - 1));
  const text::Style chip = text::Style().bold(true).foreground(colorText).background(colorBlue).padding(0, 1);
  std::string out;
  for (size_t i = 0; i < options.size(); ++i) {
    if (i > 0) out += "  ";
    const std::string name = sanitizeLabelText(configValueText(options[i]));
    // The spaces match the chip's padding, so the names stay in place when the choice moves.
    out += i == chosen ? chip.render(name) : dimStyle.render(" " + name + " ");
  }
  return out;
}

}  // namespace

std::string memoryEditingDetail(const Model& m, int width, const protocol::ConfigField& field) {
  const std::vector<base::json::Value> options = memoryFieldOptions(field);
  if (!options.empty()) return "    " + text::truncate(memoryOptionChips(m, options), width, "...");
  return "    " + settingsEditorLine(m, width, std::max(12, width - 2));
}

std::string memoryModalView(const Model& m) {
  const int screenWidth = static_cast<int>(m.width), screenHeight = static_cast<int>(m.height);
  const modalRect rect = memoryModalGeometryFor(screenWidth, screenHeight);
  std::string body, footer;
  if (memoryShowsLoading(m)) {
    body = text::place(rect.width - 6, memoryBodyLines(m, rect.height),
                       mutedStyle.render("Loading memory configuration..."));
    footer = "r refresh   esc close";
  } else {
    body = text::joinLines(memoryBody(m, rect));
    footer = m.memoryEditing ? "editing · enter saves · esc cancels"
                             : "↑↓ select   enter toggle/edit   s setup   r refresh   esc close";
  }
  return renderModal(screenWidth, screenHeight, rect, "Memory", "Episodic & cognition learning", body, footer);
}

}  // namespace ozmira::tui
