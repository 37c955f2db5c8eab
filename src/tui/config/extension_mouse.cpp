/*
 * Turns a press on a panel's body row into a selection or a toggle, and a wheel step into a
 * clamped move. Each click handler builds its panel from the model and hands it to one shared
 * routine with the index to change and the toggle to run.
 */
#include "tui/config/extension_mouse.h"

#include <optional>
#include <vector>

#include "tui/config/extension_panels.h"
#include "tui/config/extension_view.h"
#include "tui/kit/list_rules.h"

namespace ozmira::tui {
namespace {

// The entry drawn on body row y, laid out as the view lays it out.
std::optional<int> entryAt(const managerPanel& panel, const modalRect& rect, int y) {
  if (panel.entries.empty()) return std::nullopt;
  for (const managerRowSpan& span : managerRowSpans(panel, rect.height)) {
    // The end is exclusive: a span with top 4 and 3 lines takes rows 4 to 6, and row 7 belongs to
    // the next entry.
    if (y >= span.top && y < span.top + span.lines) return span.index;
  }
  return std::nullopt;
}

// A click on the selected entry toggles it; on another one selects it.
template <typename Toggle>
term::Cmd clickEntry(Model& m, int64_t& index, const managerPanel& panel, const modalRect& rect, int y,
                     Toggle toggle) {
  const std::optional<int> hit = entryAt(panel, rect, y);
  if (!hit) return {};
  if (*hit == index) return toggle(m);
  // The span's index is stored as the list index, so the panel's entries must stand in list order.
  index = *hit;
  return {};
}

}  // namespace

term::Cmd handlePluginsMouse(Model& m, const modalRect& rect, int y) {
  return clickEntry(m, m.pluginsIndex, pluginsPanel(m), rect, y, toggleSelectedPlugin);
}

term::Cmd handleSkillsMouse(Model& m, const modalRect& rect, int y) {
  return clickEntry(m, m.skillsIndex, skillsPanel(m), rect, y, toggleSelectedSkill);
}

term::Cmd handleAppsMouse(Model& m, const modalRect& rect, int y) {
  return clickEntry(m, m.appsIndex, appsPanel(m), rect, y, toggleSelectedApplication);
}

void handlePluginsWheel(Model& m, int step) {
  // Unlike the arrow keys, the wheel stops at the ends: from row 1 a step of -3 gives 0.
  m.pluginsIndex = moveClamped(static_cast<int>(m.pluginsIndex), step, static_cast<int>(m.plugins.size()));
}

void handleSkillsWheel(Model& m, int step) {
  m.skillsIndex = moveClamped(static_cast<int>(m.skillsIndex), step, static_cast<int>(m.skills.size()));
}

void handleAppsWheel(Model& m, int step) {
  m.appsIndex = moveClamped(static_cast<int>(m.appsIndex), step, static_cast<int>(m.applications.size()));
}

}  // namespace ozmira::tui
