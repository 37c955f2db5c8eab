#pragma once

// The screens of the plugins, skills and applications panels: one layout.
// A loading or empty text in the middle while the list is empty; else a
// count header, a blank line and a window of two-line entries (the name
// with its badge, then the details), the selected one followed by its
// notes (description, open instances).

#include <string>
#include <string_view>
#include <vector>

#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The default rectangle at most 100 x 26, centred.
modalRect managersModalGeometryFor(int screenWidth, int screenHeight);

// Entries the window shows in a panel `panelHeight` rows high:
// clamp(h - 10, 5, 12), but no more than fit in the frame's body area
// with the two notes of a selected entry, (h - 12) / 2, and at least one.
int managersListRows(int panelHeight);

// One row of a list, its texts sanitised onto one line each.
struct managerEntry {
  std::string name;
  std::string badge;
  std::string detail;
  std::vector<std::string> notes;  // drawn under the selected entry only
};

// What a panel of the family shows.
struct managerPanel {
  std::string title;
  std::string subtitle;
  std::string countHeader;
  std::vector<managerEntry> entries;
  int64_t index = 0;
  bool loading = false;
  std::string_view loadingText;
  std::string_view emptyText;
  std::string_view loadFailure;  // shown in colorRed in place of the empty text
  std::string_view legend;
};

managerPanel pluginsPanel(const Model& m);
managerPanel skillsPanel(const Model& m);
managerPanel appsPanel(const Model& m);

// Where an entry of the window is drawn: its first body row and its lines.
struct managerRowSpan {
  int index = 0;
  int top = 0;
  int lines = 0;
};

// The window's entries in list order, from body row 2.
std::vector<managerRowSpan> managerRowSpans(const managerPanel& panel, int panelHeight);

// The whole screen of each panel, in managersModalGeometryFor's rectangle.
std::string pluginsModalView(const Model& m);
std::string skillsModalView(const Model& m);
std::string appsModalView(const Model& m);

}  // namespace ozmira::tui
