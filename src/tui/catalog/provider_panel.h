#pragma once

// The provider panel: the catalog's providers beside the details of the
// highlighted one, with edit, sync and new. Body: the list (m cells), a
// three-cell divider and the detail column; the detail's tenth line holds
// the buttons.

#include <optional>
#include <string>

#include "protocol/records.h"
#include "term/cmd.h"
#include "term/key.h"
#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Opens the panel on the provider of the current model (where it was when
// there is none), the form's state cleared.
void openProviderManager(Model& m);

// The entry of providers at providerIndex, when the index is inside it.
std::optional<protocol::Provider> selectedProvider(const Model& m);

// With a provider selected and nothing in flight: busy, "Syncing models
// from <name>..." and "provider.sync". Otherwise nothing.
term::Cmd startProviderSync(Model& m);

term::Cmd handleProviderManagerKey(Model& m, const term::KeyMsg& key);

// A left press at body (column, row) of the panel laid out in `rect`:
// a list row selects its provider; the buttons edit, sync or create.
term::Cmd handleProviderMouse(Model& m, const modalRect& rect, int column, int row);

// A wheel step moves the selection, clamped to the list.
void handleProviderWheel(Model& m, int step);

// The default rectangle at most 24 rows high, centred again vertically.
modalRect providerModalGeometryFor(int screenWidth, int screenHeight);

struct providerPanelLayout {
  int listWidth = 0;    // clamp((w - 6) / 3, 24, 34)
  int detailWidth = 0;  // max(w - list - 9, 28)
  int listRows = 0;     // max(h - 10, 6)

  bool operator==(const providerPanelLayout&) const = default;
};
providerPanelLayout providerPanelLayoutFor(const modalRect& rect);

std::string providerModalView(const Model& m);

}  // namespace ozmira::tui
