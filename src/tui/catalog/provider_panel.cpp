/*
 * Handles opening, keys, clicks and the wheel for the provider panel. These all work on
 * providerIndex, which may lie outside the list, so actions on a provider go through
 * selectedProvider and do nothing without one. Editing and creating hand over to the provider
 * form, while sync and refresh return a command for the caller to run.
 */
#include "tui/catalog/provider_panel.h"

#include <algorithm>

#include "tui/catalog/catalog.h"
#include "tui/catalog/catalog_requests.h"
#include "tui/catalog/provider_form.h"
#include "tui/kit/display_text.h"
#include "tui/kit/list_rules.h"

namespace ozmira::tui {
namespace {

// Body row of the buttons with a provider selected, and of "[ N ] New
// Provider" without one.
constexpr int kButtonRow = 9;
constexpr int kNewProviderRow = 2;
// Where the sync and new buttons begin inside the detail column; the blanks
// before each belong to the button on their left.
constexpr int kSyncButton = 17;
// "[ Enter ] Edit" is 14 cells and three blanks, so sync starts at 17; "[ S ] Sync" is 10 and
// three blanks, so new starts at 30. Keep both in step with the drawn text.
constexpr int kNewButton = 30;

int providerCount(const Model& m) { return static_cast<int>(m.providers.size()); }

}  // namespace

void openProviderManager(Model& m) {
  m.mode = modeProvider;
  m.providerCreating = false;
  m.providerEditID = 0;
  // Must come before the search, since it can fill in providers that the current model's channel
  // is then looked up in.
  ensureProviders(m);
  if (m.current) {
    for (size_t i = 0; i < m.providers.size(); ++i) {
      if (m.providers[i].ID == m.current->ChannelID) {
        m.providerIndex = static_cast<int64_t>(i);
        break;
      }
    }
  }
  clampCatalogSelection(m);
}

std::optional<protocol::Provider> selectedProvider(const Model& m) {
  if (m.providerIndex < 0 || m.providerIndex >= providerCount(m)) return std::nullopt;
  return m.providers[static_cast<size_t>(m.providerIndex)];
}

term::Cmd startProviderSync(Model& m) {
  const auto provider = selectedProvider(m);
  if (!provider || m.busy) return {};
  // Set before the command is returned, so a second press is refused at once.
  claimBusy(m, busyAction::providerSync);
  m.status = "Syncing models from " + sanitizeLabelText(provider->Name) + "...";
  return syncProviderCmd(m.transport, provider->ID);
}

term::Cmd handleProviderManagerKey(Model& m, const term::KeyMsg& key) {
  const std::string& name = key.name;
  if (name == "j" || name == "down") {
    m.providerIndex = wrapIndex(static_cast<int>(m.providerIndex), +1, providerCount(m));
  } else if (name == "k" || name == "up") {
    m.providerIndex = wrapIndex(static_cast<int>(m.providerIndex), -1, providerCount(m));
  } else if (name == "e" || name == "enter") {
    if (auto provider = selectedProvider(m)) openProviderForm(m, provider);
  } else if (name == "n") {
    openProviderForm(m, std::nullopt);
  } else if (name == "s") {
    return startProviderSync(m);
  } else if (name == "r") {
    m.status = "Refreshing providers...";
    return loadCatalogCmd(m.transport);
  } else if (name == "q" || name == "esc") {
    m.mode = modeMain;
  }
  return {};
}

term::Cmd handleProviderMouse(Model& m, const modalRect& rect, int column, int row) {
  const providerPanelLayout layout = providerPanelLayoutFor(rect);
  if (column < layout.listWidth) {
    if (row < 0 || row >= layout.listRows) return {};
    // The row counts from the first visible entry, not from the list's start: if the window starts
    // at 6, row 0 selects entry 6. Rows past the last entry change nothing.
    const int index = visibleWindow(static_cast<int>(m.providerIndex), providerCount(m), layout.listRows).start + row;
    if (index < providerCount(m)) m.providerIndex = index;
    return {};
  }
  if (column <= layout.listWidth + 2) return {};  // the divider
  const auto provider = selectedProvider(m);
  if (!provider) {
    if (row == kNewProviderRow) openProviderForm(m, std::nullopt);
    return {};
  }
  if (row != kButtonRow) return {};
  // Skips the three divider cells: with a list of 34, column 37 is button cell 0.
  const int button = column - layout.listWidth - 3;
  if (button < kSyncButton) {
    openProviderForm(m, provider);
  } else if (button < kNewButton) {
    return startProviderSync(m);
  } else {
    openProviderForm(m, std::nullopt);
  }
  return {};
}

void handleProviderWheel(Model& m, int step) {
  m.providerIndex = moveClamped(static_cast<int>(m.providerIndex), step, providerCount(m));
}

}  // namespace ozmira::tui
