#include "tui/mouse.h"

#include <algorithm>
#include <vector>

#include "tui/catalog/catalog_requests.h"
#include "tui/catalog/model_cursors.h"
#include "tui/catalog/model_routes_geometry.h"
#include "tui/catalog/model_routes_input.h"
#include "tui/catalog/provider_form.h"
#include "tui/catalog/provider_panel.h"
#include "tui/catalog/runtime_form.h"
#include "tui/catalog/runtime_panel.h"
#include "tui/catalog/update_panel.h"
#include "tui/config/context_panel.h"
#include "tui/config/extension_mouse.h"
#include "tui/config/extension_view.h"
#include "tui/config/memory_geometry.h"
#include "tui/config/memory_mouse.h"
#include "tui/config/settings_geometry.h"
#include "tui/config/settings_mouse.h"
#include "tui/kit/list_rules.h"
#include "tui/modal_view.h"
#include "tui/shell/activity_panel.h"
#include "tui/shell/attachment_view.h"
#include "tui/shell/attachments_panel.h"
#include "tui/shell/command_palette.h"
#include "tui/shell/conversation_focus.h"
#include "tui/shell/main_view.h"
#include "tui/shell/older_history.h"
#include "tui/shell/request_commands.h"
#include "tui/shell/result_handlers.h"
#include "tui/shell/sessions_panel.h"
#include "tui/shell/shutdown_panel.h"
#include "tui/shell/timeline_follow.h"
#include "tui/shell/timeline_tools.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/conversations.h"

namespace ozmira::tui {
namespace {

// Columns from the right edge of the header's first row that open the
// model-routes panel: the model chip and what stands beside it.
constexpr int kHeaderModelArea = 64;
// The sidebar's rows: the "New session" row, and the first chain's under
// the headings.
constexpr int kNewSessionRow = 2;
constexpr int kFirstChainRow = 5;

// A pointer in a panel: the rectangle the panel lays itself out in, and
// the body position measured from the frame as drawn, which a tall body
// makes taller and moves up.
struct bodyPosition {
  modalRect rect;
  int column = 0;
  int row = 0;
  bool inside = false;
};

// The pointer in the open panel, measured from the frame found on the
// panel's own screen: whatever makes a body taller than its rectangle, the
// click lands on the row drawn under the pointer.
bodyPosition modalMousePosition(const Model& m, const term::MouseMsg& mouse) {
  const modalRect rect = panelRect(m);
  const modalRect frame = drawnModalFrame(modalView(m), rect);
  const bool inside = mouse.x >= frame.left && mouse.x < frame.left + frame.width && mouse.y >= frame.top &&
                      mouse.y < frame.top + frame.height;
  if (!inside) return {rect, 0, 0, false};
  return {rect, mouse.x - frame.left - 3, mouse.y - frame.top - 5, true};
}

int moved(int64_t index, int step, size_t count) {
  return moveClamped(static_cast<int>(index), step, static_cast<int>(count));
}

term::Cmd handleMouseWheel(Model& m, const term::MouseMsg& mouse) {
  const int step = mouse.button == term::MouseButton::WheelUp ? -3 : +3;
  switch (m.mode) {
    case modeMain: {
      const mainGeometry g = mainGeometryOf(m);
      if (mouse.x < g.mainLeft || mouse.y < g.bodyTop || mouse.y >= g.bodyTop + g.bodyHeight) return {};
      scrollTimelineLines(m, step);
      return step < 0 ? maybeLoadOlderHistory(m) : term::Cmd();
    }
    case modeResume:
      m.resumeIndex = moved(m.resumeIndex, step, resumeChoices(m).size());
      break;
    case modeModel:
      if (const bodyPosition at = modalMousePosition(m, mouse); at.inside) {
        handleModelWheel(m, at.rect, at.column, step);
      }
      break;
    case modeProvider:
      handleProviderWheel(m, step);
      break;
    case modeAttachments:
      m.attachmentIndex = moved(m.attachmentIndex, step, m.attachments.size());
      break;
    case modeActivity:
      handleActivityWheel(m, step);
      break;
    case modeSettings:
      if (const bodyPosition at = modalMousePosition(m, mouse); at.inside) {
        handleSettingsWheel(m, at.rect, at.column, step);
      }
      break;
    case modeRuntime:
      handleRuntimeWheel(m, step);
      break;
    case modeWorkspaceContext:
      handleContextWheel(m, step);
      break;
    case modeMemory:
      handleMemoryWheel(m, step);
      break;
    case modePlugins:
      handlePluginsWheel(m, step);
      break;
    case modeSkills:
      handleSkillsWheel(m, step);
      break;
    case modeApps:
      handleAppsWheel(m, step);
      break;
    case modeUpdatePanel:
      m.updatePanelOffset = moved(m.updatePanelOffset, step, std::max<size_t>(updatePanelLines(m).size(), 1));
      clampUpdatePanelOffset(m);
      break;
    default:
      break;
  }
  return {};
}

// Row 2 starts a new session, even while busy; the chain rows below the
// headings resume a recent session, or focus a chain of the attached one.
term::Cmd handleSidebarClick(Model& m, int row) {
  if (row == kNewSessionRow) {
    setConversation(m, std::nullopt, "");
    m.status = "New session · first message creates a child chain";
    refreshViewport(m);
    return {};
  }
  if (row < kFirstChainRow || m.busy) return {};
  const auto index = static_cast<size_t>(row - kFirstChainRow);
  if (!m.session) {
    const chainList recent = resumeRootChoices(m);
    if (index >= recent.size()) return {};
    m.status = "Resuming...";
    return startResume(m, recent[index]);
  }
  const chainList chains = currentSessionChains(m);
  if (index >= chains.size()) return {};
  const protocol::Chain chain = chains[index];
  return focusSessionChain(m, m.session, chain, "Switched · " + chainLabel(m, chain));
}

// The palette's rows, the attachment rows under them and the composer box.
term::Cmd handleComposerClick(Model& m, const mainGeometry& g, int y) {
  const std::vector<commandCompletion> suggestions = commandSuggestions(m);
  const int n = static_cast<int>(suggestions.size());
  const int paletteRows = static_cast<int>(commandPaletteRows(m));
  if (y >= g.composerTop && y < g.composerTop + paletteRows) {
    const int i = visibleWindow(static_cast<int>(m.commandIndex), n, paletteRows).start + y - g.composerTop;
    if (i >= 0 && i < n) completeCommand(m, suggestions[static_cast<size_t>(i)]);
    return {};
  }
  const int first = g.composerTop + paletteRows;
  const int rows = static_cast<int>(attachmentRows(m));
  const int shown = static_cast<int>(attachmentVisibleCount(m));
  const int attached = static_cast<int>(m.attachments.size());
  if (y >= first && y < first + rows) {
    const int j = y - first;
    if (j < shown && j < attached) {
      openAttachmentDetail(m, j, modeMain);
    } else if (j == shown && attached > shown) {
      // The row that sums up the others opens the list on the first of them.
      m.mode = modeAttachments;
      m.attachmentIndex = shown;
    }
    return {};
  }
  if (y >= first + rows && y < g.footerTop) return m.input.focus();
  return {};
}

term::Cmd handleNormalMouse(Model& m, const term::MouseMsg& mouse) {
  const mainGeometry g = mainGeometryOf(m);
  const int x = mouse.x, y = mouse.y;
  if (y == 0 && x >= std::max(static_cast<int>(m.width) - kHeaderModelArea, 0)) {
    openModelPicker(m);
    return loadCatalogCmd(m.transport);
  }
  if (g.sidebarWidth > 0 && x < g.sidebarWidth && y >= g.bodyTop && y < g.bodyTop + g.bodyHeight) {
    return handleSidebarClick(m, y - g.bodyTop);
  }
  if (x < g.mainLeft) return {};
  // Inside the timeline frame's top and bottom borders.
  if (y > g.bodyTop && y < g.bodyTop + g.bodyHeight - 1) {
    toggleTimelineToolAtRow(m, y - g.bodyTop - 1 + m.viewport.yOffset());
    return {};
  }
  return handleComposerClick(m, g, y);
}

// The attachment's details close back where they came from; a click on
// the lower left, where "d / delete remove" is written, removes it first.
void handleAttachmentClick(Model& m, const bodyPosition& at) {
  if (at.row >= at.rect.height - 9 && at.column < (at.rect.width - 6) / 2) {
    removeAttachmentAt(m, m.attachmentIndex);
    const bool backToList = m.attachmentBackMode == modeAttachments && !m.attachments.empty();
    m.mode = backToList ? modeAttachments : modeMain;
    return;
  }
  m.mode = m.attachmentBackMode;
}

// The confirm button on the left half of the screen, cancel on the right,
// below the question and its explanation.
term::Cmd handleShutdownClick(Model& m, const bodyPosition& at, int x) {
  if (at.row < 3) return {};
  if (x >= static_cast<int>(m.width) / 2) {
    m.mode = modeMain;
    // As with its keys: why a request failed stays readable on the main screen.
    if (!m.status.starts_with(kShutdownFailedStatus)) m.status = "Shutdown cancelled";
    return {};
  }
  if (m.busy) return {};
  claimBusy(m, busyAction::shutdown);
  m.status = "Requesting Ozmira shutdown...";
  return shutdownCmd(m.transport);
}

term::Cmd handleModalMouse(Model& m, const term::MouseMsg& mouse) {
  const bodyPosition at = modalMousePosition(m, mouse);
  if (!at.inside) return {};  // a click outside a panel never closes it
  switch (m.mode) {
    case modeResume:
      return handleResumeMouse(m, at.rect, at.row);
    case modeModel:
      return handleModelMouse(m, at.rect, at.column, at.row);
    case modeProvider:
      return handleProviderMouse(m, at.rect, at.column, at.row);
    case modeProviderForm:
      return handleProviderFormMouse(m, at.rect, at.row, mouse);
    case modeAttachments:
      handleAttachmentsMouse(m, at.rect, at.row);
      return {};
    case modeAttachment:
      handleAttachmentClick(m, at);
      return {};
    case modeActivity:
      handleActivityMouse(m, at.rect, at.row);
      return {};
    case modeHelp:
    case modeUpdatePanel:
      m.mode = modeMain;
      return {};
    case modeShutdown:
      return handleShutdownClick(m, at, mouse.x);
    case modeSettings:
      return handleSettingsMouse(m, at.rect, at.column, at.row);
    case modeRuntime:
      return handleRuntimeMouse(m, at.rect, at.row);
    case modeWorkspaceContext:
      handleContextMouse(m, at.rect, at.row);
      return {};
    case modeMemory:
      return handleMemoryMouse(m, at.rect, at.row);
    case modePlugins:
      return handlePluginsMouse(m, at.rect, at.row);
    case modeSkills:
      return handleSkillsMouse(m, at.rect, at.row);
    case modeApps:
      return handleAppsMouse(m, at.rect, at.row);
    default:
      return {};
  }
}

}  // namespace

term::Cmd handleMouse(Model& m, const term::MouseMsg& mouse) {
  if (mouse.action == term::MouseAction::Motion) return {};
  if (mouse.button == term::MouseButton::WheelUp || mouse.button == term::MouseButton::WheelDown) {
    return handleMouseWheel(m, mouse);
  }
  if (mouse.button != term::MouseButton::Left || mouse.action != term::MouseAction::Press) return {};
  return m.mode == modeMain ? handleNormalMouse(m, mouse) : handleModalMouse(m, mouse);
}

}  // namespace ozmira::tui
