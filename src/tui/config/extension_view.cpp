/*
 * Draws the three manager panels from the model. Each panel is first reduced to a common
 * managerPanel of texts, entries, selection and loading state, which a single renderer then turns
 * into the modal. The renderer takes its rows from managerRowSpans, so the layout arithmetic there
 * and the lines pushed while drawing have to agree. Text that comes from the runtime is sanitized
 * as entries and subtitles are built, and load messages when they are drawn.
 */
#include "tui/config/extension_view.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/format.h"
#include "text/layout.h"
#include "text/lines.h"
#include "text/style.h"
#include "text/width.h"
#include "tui/config/extension_panels.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"
#include "tui/kit/list_rows.h"
#include "tui/kit/list_rules.h"
#include "tui/kit/palette.h"

namespace ozmira::tui {
namespace {

// Body rows above the first entry: the count header and a blank line.
constexpr int kFirstEntryRow = 2;

bool blank(std::string_view text) { return base::trimSpace(text).empty(); }

// The text with " · " and `prefix` and `part` appended when part is set.
void appendPart(std::string& text, std::string_view prefix, std::string_view part) {
  // A blank part adds neither separator nor prefix, so no lone "v" appears: "p1" with "v" and
  // "1.2" gives "p1 · v1.2", and with "" stays "p1".
  if (!blank(part)) text += " · " + std::string(prefix) + std::string(part);
}

managerEntry pluginEntry(const protocol::Plugin& plugin) {
  managerEntry entry;
  entry.name = sanitizeLabelText(firstNonEmpty({plugin.Name, plugin.ID}));
  const std::string_view state = plugin.IsEnabled ? "enabled" : "disabled";
  // The first half comes from the switch, the second from the reported status, so the two may
  // differ: an enabled plugin with status "error" reads "on · error". Without a status it reads
  // "on · enabled".
  entry.badge = sanitizeLabelText(std::string(plugin.IsEnabled ? "on · " : "off · ") +
                                  (blank(plugin.Status) ? std::string(state) : plugin.Status));
  std::string detail = plugin.ID;
  appendPart(detail, "", plugin.Type);
  appendPart(detail, "v", plugin.Version);
  entry.detail = sanitizeLabelText(detail);
  // Notes are added only when they have text, because each one takes up a row under the selected
  // entry.
  if (!blank(plugin.Description)) entry.notes.push_back(sanitizeLabelText(base::trimSpace(plugin.Description)));
  return entry;
}

managerEntry skillEntry(const protocol::Skill& skill) {
  managerEntry entry;
  entry.name = sanitizeLabelText(skill.Name);
  entry.badge = skill.IsActive ? "active" : "inactive";
  // The literal at the end keeps the detail row from being empty when both source and status are
  // blank.
  std::string detail = firstNonEmpty({skill.Source, skill.Status, "skill"});
  appendPart(detail, "v", skill.Version);
  entry.detail = sanitizeLabelText(detail);
  // The two texts are alternatives, so a skill has at most one note.
  const std::string description = firstNonEmpty({skill.Description, skill.WhenToUse});
  if (!description.empty()) entry.notes.push_back(sanitizeLabelText(description));
  return entry;
}

// Falls back to application id and number, for example "notes.2", when the runtime gave no
// instance id.
std::string instanceLabel(const protocol::ApplicationInstance& instance) {
  if (!blank(instance.InstanceID)) return instance.InstanceID;
  return fmt::format("{}.{}", instance.ApplicationID, instance.Instance);
}

managerEntry appEntry(const protocol::Application& app) {
  managerEntry entry;
  entry.name = sanitizeLabelText(firstNonEmpty({app.Name, app.ID}));
  const size_t open = app.OpenInstances.size();
  entry.badge = open == 0 ? std::string("closed") : fmt::format("{} open", open);
  std::string detail = app.ID;
  appendPart(detail, "", app.Runtime);
  appendPart(detail, "v", app.Version);
  // The badge shows only whether instances are open, so a disabled application is marked in the
  // detail row.
  if (!app.IsEnabled) detail += " · disabled";
  entry.detail = sanitizeLabelText(detail);
  if (!blank(app.Description)) entry.notes.push_back(sanitizeLabelText(base::trimSpace(app.Description)));
  if (open > 0) {
    std::vector<std::string> labels;
    for (const protocol::ApplicationInstance& instance : app.OpenInstances) labels.push_back(instanceLabel(instance));
    // The labels share one note and so one row, however many instances are open; a long list is
    // clipped when drawn.
    entry.notes.push_back(sanitizeLabelText("instances: " + fmt::format("{}", fmt::join(labels, ", "))));
  }
  return entry;
}

// The legend, then the 1-based position: the blanks between them shrink
// (to no fewer than 3) so the position fits in the footer's cells.
std::string managerFooter(std::string_view legend, int64_t index, int count, int panelWidth) {
  const std::string position = fmt::format("{}/{}", safePosition(static_cast<int>(index), count), count);
  // Widths are counted in cells, not bytes, since the legends contain arrows. In a panel of 100
  // with a position of 3 cells, a legend of 70 leaves 20 and gets 17 blanks, one of 80 gets 10,
  // and one of 88 leaves 2 but still gets 3.
  const int room = panelWidth - 7 - text::stringWidth(legend) - text::stringWidth(position);
  return std::string(legend) + std::string(static_cast<size_t>(std::clamp(room, 3, 17)), ' ') + position;
}

// Without entries, one placed message fills the body. Otherwise the body holds the count header, a
// blank line and the visible entries, padded with empty rows up to a minimum height so that a
// short list does not shrink the modal.
std::string managerModalView(const Model& m, const managerPanel& panel) {
  const int screenWidth = static_cast<int>(m.width), screenHeight = static_cast<int>(m.height);
  const modalRect rect = managersModalGeometryFor(screenWidth, screenHeight);
  const int width = rect.width - 6;
  const std::string subtitle = clip(panel.subtitle, width);
  if (panel.entries.empty()) {
    // Loading wins over an earlier failure, so a retry does not show the old error. This branch is
    // reached only without entries: a failed refresh of a held list keeps drawing that list.
    const bool failed = !panel.loading && !panel.loadFailure.empty();
    const std::string_view text = panel.loading ? panel.loadingText : failed ? panel.loadFailure : panel.emptyText;
    const text::Style style = failed ? text::Style().foreground(colorRed) : mutedStyle;
    const std::string shown = style.render(clip(sanitizeLabelText(text), width));
    const std::string body = text::place(width, std::max(1, rect.height - 9), shown);
    return renderModal(screenWidth, screenHeight, rect, panel.title, subtitle, body, "r refresh   esc close");
  }
  // Four cells less than the body width, to make room for the indent put before details and notes.
  // The floor of 12 keeps the clip width positive in a narrow panel.
  const int noteWidth = std::max(rect.width - 10, 12);
  // The header and blank line are the two rows that kFirstEntryRow counts; change them together,
  // or every span's top is off.
  std::vector<std::string> lines = {text::Style().foreground(colorAccent).render(clip(panel.countHeader, width)), ""};
  for (const managerRowSpan& span : managerRowSpans(panel, rect.height)) {
    const managerEntry& entry = panel.entries[static_cast<size_t>(span.index)];
    const bool selected = span.index == panel.index;
    // The name is clipped to half the width so that a long one leaves room for the badge.
    const std::string line = clip(entry.name, std::max(width / 2, 12)) + "  " + mutedStyle.render(entry.badge);
    lines.push_back(selectedRow(line, width, selected));
    lines.push_back(mutedStyle.render("    " + clip(entry.detail, noteWidth)));
    // Only the selected entry shows its notes, which is also how managerRowSpans counts its lines.
    if (!selected) continue;
    for (const std::string& note : entry.notes) lines.push_back(mutedStyle.render("    " + clip(note, noteWidth)));
  }
  while (static_cast<int>(lines.size()) < managersListRows(rect.height) + 2) lines.emplace_back();
  const int count = static_cast<int>(panel.entries.size());
  return renderModal(screenWidth, screenHeight, rect, panel.title, subtitle, text::joinLines(lines),
                     managerFooter(panel.legend, panel.index, count, rect.width));
}

}  // namespace

modalRect managersModalGeometryFor(int screenWidth, int screenHeight) {
  const modalRect base = modalGeometryFor(screenWidth, screenHeight);
  // The capped size needs centring again, because the base rectangle was placed for its own,
  // possibly larger, size.
  return centredModalRect(screenWidth, screenHeight, std::min(base.width, 100), std::min(base.height, 26));
}

// Counts entries, not rows: the halving is there because an entry takes two rows. Height 26 gives
// min(12, 7) = 7, height 20 gives min(10, 4) = 4, and height 12 gives 0, raised to 1 so that the
// selection has a place. From height 36 up the result stays 12.
int managersListRows(int panelHeight) {
  return std::max(1, std::min(std::clamp(panelHeight - 10, 5, 12), (panelHeight - 12) / 2));
}

managerPanel pluginsPanel(const Model& m) {
  managerPanel panel;
  panel.title = "Plugins";
  panel.subtitle = "Enable, disable, or reload installed plugins";
  // Counted over the whole list, not just the entries that fit in the window.
  const auto enabled = std::count_if(m.plugins.begin(), m.plugins.end(), [](const auto& p) { return p.IsEnabled; });
  panel.countHeader = fmt::format("{} plugin(s) · {} enabled", m.plugins.size(), enabled);
  for (const protocol::Plugin& plugin : m.plugins) panel.entries.push_back(pluginEntry(plugin));
  panel.index = m.pluginsIndex;
  panel.loading = m.pluginsLoading;
  panel.loadingText = "Loading plugins...";
  panel.emptyText = "No plugins installed.";
  panel.loadFailure = m.pluginsLoadFailure;
  panel.legend = "↑↓ select   enter toggle   e enable   d disable   R reload   r refresh   esc close";
  return panel;
}

managerPanel skillsPanel(const Model& m) {
  // An empty key means the main chain. It is the same key that the reload after a skill action
  // uses, so subtitle and list refer to one chain.
  const std::string key = skillRoutingKey(m);
  managerPanel panel;
  panel.title = "Skills";
  panel.subtitle = "Activate or deactivate skills for " +
                   (key.empty() ? std::string("main chain") : "chain " + sanitizeLabelText(key));
  const auto active = std::count_if(m.skills.begin(), m.skills.end(), [](const auto& s) { return s.IsActive; });
  panel.countHeader = fmt::format("{} skill(s) · {} active", m.skills.size(), active);
  for (const protocol::Skill& skill : m.skills) panel.entries.push_back(skillEntry(skill));
  panel.index = m.skillsIndex;
  panel.loading = m.skillsLoading;
  panel.loadingText = "Loading skills...";
  panel.emptyText = "No skills available.";
  panel.loadFailure = m.skillsLoadFailure;
  panel.legend = "↑↓ select   enter toggle   a activate   d deactivate   r refresh   esc close";
  return panel;
}

managerPanel appsPanel(const Model& m) {
  managerPanel panel;
  panel.title = "Applications";
  panel.subtitle = "Open or close installed applications · /apps install <path>";
  // Adds up instances, not applications: two applications with 2 and 1 open give "2 app(s) · 3
  // open instance(s)".
  size_t open = 0;
  for (const protocol::Application& app : m.applications) open += app.OpenInstances.size();
  panel.countHeader = fmt::format("{} app(s) · {} open instance(s)", m.applications.size(), open);
  for (const protocol::Application& app : m.applications) panel.entries.push_back(appEntry(app));
  panel.index = m.appsIndex;
  panel.loading = m.appsLoading;
  panel.loadingText = "Loading applications...";
  panel.emptyText = "No applications installed. Use /apps install <path>.";
  panel.loadFailure = m.appsLoadFailure;
  panel.legend = "↑↓ select   enter open/close   o open   c close   r refresh   esc close";
  return panel;
}

// Gives each visible entry its index, first body row and number of rows. With three visible
// entries, the second selected and holding one note, the spans are {0, 2, 2}, {1, 4, 3} and {2, 7,
// 2}.
std::vector<managerRowSpan> managerRowSpans(const managerPanel& panel, int panelHeight) {
  const int count = static_cast<int>(panel.entries.size());
  const listWindow window = visibleWindow(static_cast<int>(panel.index), count, managersListRows(panelHeight));
  std::vector<managerRowSpan> spans;
  int top = kFirstEntryRow;
  // The window's end is exclusive, and i indexes the full list, so a scrolled panel still reports
  // real entry indexes.
  for (int i = window.start; i < window.end; ++i) {
    int lines = 2;
    if (i == panel.index) lines += static_cast<int>(panel.entries[static_cast<size_t>(i)].notes.size());
    spans.push_back({i, top, lines});
    top += lines;
  }
  return spans;
}

// The panel is rebuilt from the model on each call, so the views keep no state that could go
// stale.
std::string pluginsModalView(const Model& m) { return managerModalView(m, pluginsPanel(m)); }
std::string skillsModalView(const Model& m) { return managerModalView(m, skillsPanel(m)); }
std::string appsModalView(const Model& m) { return managerModalView(m, appsPanel(m)); }

}  // namespace ozmira::tui
