#pragma once

// Where the model-routes panel sits and how wide its three columns are;
// its view, its keys and the mouse all measure with these.

#include "tui/kit/panel_frame.h"

namespace ozmira::tui {

// The default panel rectangle narrowed to at most 104 x 29 and centred.
modalRect modelModalGeometryFor(int screenWidth, int screenHeight);

struct modelColumnWidths {
  int purposes = 0;   // clamp((w - 6) / 4, 16, 24)
  int providers = 0;  // clamp((w - purposes - 6) / 3, 18, 26)
  int models = 0;     // max(w - purposes - providers - 12, 24)

  bool operator==(const modelColumnWidths&) const = default;
};

// The column widths for a panel `panelWidth` cells wide. Three-cell
// dividers stand between the columns, so the providers column starts at
// purposes + 3 and the models column at purposes + providers + 6.
modelColumnWidths modelPickerColumnWidths(int panelWidth);

}  // namespace ozmira::tui
