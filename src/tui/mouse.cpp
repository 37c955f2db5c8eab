#include "tui/mouse.h"

#include <algorithm>

#include "tui/catalog/catalog_requests.h"
#include "tui/catalog/model_cursors.h"
#include "tui/catalog/model_routes_geometry.h"
#include "tui/catalog/model_routes_input.h"
#include "tui/catalog/provider_form.h"
#include "tui/catalog/provider_panel.h"
#include "tui/catalog/runtime_panel.h"
#include "tui/config/settings_geometry.h"
#include "tui/config/settings_mouse.h"
#include "tui/shell/activity_panel.h"

namespace ozmira::tui {
namespace {

// Columns from the right edge of the header's first row that open the
// model-routes panel: the model chip and what stands beside it.
constexpr int kHeaderModelArea = 64;

// A pointer in a panel: the rectangle the panel lays itself out in, and
// the body position measured from the frame as drawn, which a tall body
// moves up.
struct bodyPosition {
  modalRect rect;
  int column = 0;
  int row = 0;
  bool inside = false;
};

bodyPosition positionIn(const modalRect& rect, const modalRect& frame, const term::MouseMsg& mouse) {
  const bool inside = mouse.x >= frame.left && mouse.x < frame.left + frame.width && mouse.y >= frame.top &&
                      mouse.y < frame.top + frame.height;
  return {rect, mouse.x - frame.left - 3, mouse.y - frame.top - 5, inside};
}

// The settings panel's content can be taller than its rectangle (13 lines
// where 10 fit on 80 x 24): its frame then grows and moves up.
bodyPosition settingsPanelPosition(const Model& m, const term::MouseMsg& mouse) {
  const int width = static_cast<int>(m.width), height = static_cast<int>(m.height);
  const modalRect rect = settingsModalGeometryFor(width, height);
  return positionIn(rect, drawnModalRect(width, height, rect, settingsContentLines(rect.height)), mouse);
}

bodyPosition modelPanelPosition(const Model& m, const term::MouseMsg& mouse) {
  const int width = static_cast<int>(m.width), height = static_cast<int>(m.height);
  return positionIn(modelModalGeometryFor(width, height), modelModalFrameFor(width, height, !m.providers.empty()),
                    mouse);
}

term::Cmd handleWheel(Model& m, const term::MouseMsg& mouse) {
  const int step = mouse.button == term::MouseButton::WheelUp ? -3 : +3;
  if (m.mode == modeModel) {
    const bodyPosition at = modelPanelPosition(m, mouse);
    if (at.inside) handleModelWheel(m, at.rect, at.column, step);
  } else if (m.mode == modeProvider) {
    handleProviderWheel(m, step);  // wherever the pointer is
  } else if (m.mode == modeRuntime) {
    handleRuntimeWheel(m, step);
  } else if (m.mode == modeSettings) {
    const bodyPosition at = settingsPanelPosition(m, mouse);
    if (at.inside) handleSettingsWheel(m, at.rect, at.column, step);
  } else if (m.mode == modeActivity) {
    handleActivityWheel(m, step);
  }
  return {};
}

term::Cmd handlePress(Model& m, const term::MouseMsg& mouse) {
  if (m.mode == modeMain) {
    if (mouse.y == 0 && mouse.x >= std::max(static_cast<int>(m.width) - kHeaderModelArea, 0)) {
      openModelPicker(m);
      return loadCatalogCmd(m.transport);
    }
    return {};
  }
  const int width = static_cast<int>(m.width), height = static_cast<int>(m.height);
  if (m.mode == modeModel) {
    const bodyPosition at = modelPanelPosition(m, mouse);
    if (at.inside) return handleModelMouse(m, at.rect, at.column, at.row);
  } else if (m.mode == modeProvider) {
    const bodyPosition at = positionIn(providerModalGeometryFor(width, height), providerModalFrameFor(m), mouse);
    if (at.inside) return handleProviderMouse(m, at.rect, at.column, at.row);
  } else if (m.mode == modeRuntime) {
    const modalRect rect = runtimeModalGeometryFor(width, height);
    const bodyPosition at = positionIn(rect, rect, mouse);
    if (at.inside) return handleRuntimeMouse(m, at.rect, at.row);
  } else if (m.mode == modeSettings) {
    const bodyPosition at = settingsPanelPosition(m, mouse);
    if (at.inside) return handleSettingsMouse(m, at.rect, at.column, at.row);
  } else if (m.mode == modeActivity) {
    const bodyPosition at = positionIn(modalGeometryFor(width, height), activityModalFrameFor(m), mouse);
    if (at.inside) handleActivityMouse(m, at.rect, at.row);
  } else if (m.mode == modeProviderForm) {
    const modalRect rect = providerFormModalGeometryFor(width, height, m.providerForm.size());
    const bodyPosition at = positionIn(rect, rect, mouse);
    if (at.inside) return handleProviderFormMouse(m, at.rect, at.row, mouse);
  }
  return {};
}

}  // namespace

term::Cmd handleMouse(Model& m, const term::MouseMsg& mouse) {
  if (mouse.button == term::MouseButton::WheelUp || mouse.button == term::MouseButton::WheelDown) {
    if (mouse.action == term::MouseAction::Motion) return {};
    return handleWheel(m, mouse);
  }
  if (mouse.button == term::MouseButton::Left && mouse.action == term::MouseAction::Press) return handlePress(m, mouse);
  return {};
}

}  // namespace ozmira::tui
