#include "tui/update.h"

#include <optional>
#include <type_traits>
#include <utility>

#include "base/format.h"
#include "tui/catalog/catalog_result.h"
#include "tui/catalog/provider_form.h"
#include "tui/catalog/provider_results.h"
#include "tui/catalog/runtime_form.h"
#include "tui/catalog/runtime_switch.h"
#include "tui/catalog/update_panel.h"
#include "tui/config/context_requests.h"
#include "tui/config/extension_results.h"
#include "tui/config/auth_token_results.h"
#include "tui/config/settings_results.h"
#include "tui/main_keys.h"
#include "tui/mouse.h"
#include "tui/panel_answers.h"
#include "tui/runtime_switch_apply.h"
#include "tui/shell/command_palette.h"
#include "tui/shell/marquee.h"
#include "tui/shell/node_store.h"
#include "tui/shell/path_suggestions.h"
#include "tui/shell/request_commands.h"
#include "tui/shell/result_handlers.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/panel_notice.h"
#include "tui/state/result_messages.h"
#include "tui/timeline/timeline.h"

namespace ozmira::tui {
namespace {

// How long one slice of the timeline's waiting units may render.
constexpr auto kTimelineSlice = std::chrono::milliseconds(4);

term::Cmd handleWindowSize(Model& m, const term::WindowSizeMsg& size) {
  m.width = size.width;
  m.height = size.height;
  resize(m);
  refreshViewport(m);
  return {};
}

term::Cmd handleDisconnected(Model& m, const disconnectedMsg& msg) {
  if (!isCurrentTransport(m, msg.source)) return {};  // the wait of a replaced connection
  if (m.shuttingDown) return term::Quit();
  m.busy = false;
  m.working.clear();
  m.disconnected = true;
  m.status = "Disconnected from Ozmira Rude plugin";
  return {};
}

// A pushed event is checked against the store as it was, applied, and
// re-arms the wait on the current transport. Its payload is moved into the
// store, not copied: a message can be megabytes.
term::Cmd handlePushedEvent(Model& m, eventMsg&& msg) {
  if (!isCurrentTransport(m, msg.source)) return {};  // its wait ends with it
  std::string reconcile;
  bool reloadChains = false;
  if (auto& event = msg.Data) {
    reconcile = eventHistoryReconcileChain(m, *event);
    reloadChains = handleEvent(m, std::move(*event));
  }
  return term::Batch(waitEventCmd(m.transport), reloadChains ? beginChainsReload(m) : term::Cmd(),
                     beginHistoryReconcile(m, reconcile));
}

// The result of a request, unless it came over a replaced transport. The
// handler may take the result apart: the message is spent.
template <typename Result, typename Handler>
bool dispatchResult(Model& m, term::Msg& msg, Handler handle, term::Cmd& cmd) {
  auto* result = std::any_cast<Result>(&msg);
  if (result == nullptr) return false;
  if (!isCurrentTransport(m, result->source)) return true;
  if constexpr (std::is_void_v<decltype(handle(m, std::move(*result)))>) {
    handle(m, std::move(*result));
  } else {
    cmd = handle(m, std::move(*result));
  }
  return true;
}

term::Cmd handleSpinnerTick(Model& m) {
  if (!needsTicker(m)) {
    m.spinnerRunning = false;
    return {};
  }
  ++m.spinnerFrame;
  if (sidebarTitleOverflows(m) || headerTitleOverflows(m)) ++m.sidebarTitleOffset;
  if (m.mode == modeMain && !m.chainID.empty()) {
    const auto working = m.working.find(m.chainID);
    const auto nodes = m.nodes.find(m.chainID);
    if (working != m.working.end() && working->second && nodes != m.nodes.end() &&
        m.timelineCache.hasRunningTool(nodes->second.list(), nodes->second.stamps())) {
      refreshViewport(m);
    }
  }
  m.spinnerRunning = true;  // this tick's successor is the one scheduled
  return spinnerTickCmd();
}

// While timeline units wait to be rendered: what came into view is
// rendered now, and one slice at a time is asked for, run when nothing
// else waits.
term::Cmd continueTimelineRender(Model& m) {
  if (!m.timelineCache.pending()) return {};
  settleTimelineView(m);
  if (m.timelineSliceQueued || !m.timelineCache.pending()) return {};
  m.timelineSliceQueued = true;
  return term::Idle([] { return term::Msg(timelineSliceMsg{}); }, "timelineSlice");
}

// A finished check or apply shows its report when the main screen is
// showing; another panel keeps the screen and the report is only stored.
void openUpdatePanelFromMain(Model& m, std::string_view report) {
  if (m.mode != modeMain || base::trimSpace(report).empty()) return;
  m.mode = modeUpdatePanel;
  m.updatePanelOffset = 0;
}

// Messages nobody else takes go to the text field the mode focuses: chiefly
// the cursor's blinks.
term::Cmd fallThrough(Model& m, const term::Msg& msg) {
  switch (m.mode) {
    case modeMain:
      return m.input.update(msg);
    case modeModel:
      if (m.modelSearching) {
        term::Cmd cmd = m.modelSearch.update(msg);
        m.modelIndex = 0;
        return cmd;
      }
      break;
    case modeProviderForm:
      return updateProviderForm(m, msg);
    case modeRuntimeForm:
      return updateRuntimeForm(m, msg);
    case modeActivity:
      if (m.activitySearching) return m.activitySearch.update(msg);
      break;
    case modeSettings:
      if (m.settingsEditing) return m.settingsInput.update(msg);
      if (m.settingsSearching) return m.settingsSearch.update(msg);
      break;
    case modeMemory:
      if (m.memoryEditing) return m.settingsInput.update(msg);
      break;
    default:
      break;
  }
  return {};
}

}  // namespace

term::Cmd Model::Update(term::Msg msg) {
  const bool input = isPanelInput(msg);
  const std::span<const tui::mode> answered = panelsAnswered(msg);
  // Only a panel's own input or an answer it awaits can change what it
  // shows: the flood of other messages takes no copy of the status.
  std::optional<statusMark> before;
  if (mode != modeMain && (input || !answered.empty())) before = markStatus(*this);
  term::Cmd cmd = updateInner(*this, std::move(msg));
  if (before && input) {
    followPanelInput(*this, *before, static_cast<bool>(cmd));
  } else if (before) {
    followPanelAnswer(*this, *before, answered);
  }
  forgetClosedPanelNotice(*this);
  term::Cmd listing = refreshCommandPaletteListing(*this);
  term::Cmd tick = ensureSpinner(*this);
  term::Cmd slice = continueTimelineRender(*this);
  return term::Batch(std::move(cmd), std::move(listing), std::move(tick), std::move(slice));
}

term::Cmd updateInner(Model& m, term::Msg msg) {
  if (std::any_cast<spinnerTickMsg>(&msg)) return handleSpinnerTick(m);
  if (std::any_cast<timelineSliceMsg>(&msg)) {
    m.timelineSliceQueued = false;
    renderTimelineSlice(m, m.now() + kTimelineSlice);
    return {};
  }
  if (const auto* size = std::any_cast<term::WindowSizeMsg>(&msg)) return handleWindowSize(m, *size);
  if (const auto* listed = std::any_cast<folderListingMsg>(&msg)) {
    handleFolderListing(m, *listed);
    return {};
  }
  if (const auto* lost = std::any_cast<disconnectedMsg>(&msg)) return handleDisconnected(m, *lost);
  if (auto* event = std::any_cast<eventMsg>(&msg)) return handlePushedEvent(m, std::move(*event));
  if (std::any_cast<shutdownQuitMsg>(&msg)) return term::Quit();
  if (const auto* key = std::any_cast<term::KeyMsg>(&msg)) return handleKey(m, *key);
  if (const auto* mouse = std::any_cast<term::MouseMsg>(&msg)) return handleMouse(m, *mouse);
  // The clipboard is the desktop's, whatever the connection.
  if (const auto* read = std::any_cast<clipboardResultMsg>(&msg)) {
    handleClipboardResult(m, *read);
    return {};
  }
  if (const auto* written = std::any_cast<clipboardWriteResultMsg>(&msg)) {
    handleClipboardWriteResult(m, *written);
    return {};
  }
  if (const auto* checked = std::any_cast<updateCheckResultMsg>(&msg)) {
    releaseBusy(m, busyAction::updateCheck);
    applyUpdateCheckResult(m, *checked);
    openUpdatePanelFromMain(m, m.updatePanelReport);
    return {};
  }
  if (const auto* applied = std::any_cast<updateApplyResultMsg>(&msg)) {
    releaseBusy(m, busyAction::updateApply);
    applyUpdateApplyResult(m, *applied);
    openUpdatePanelFromMain(m, m.updatePanelApply);
    return {};
  }
  term::Cmd cmd;
  if (dispatchResult<sendResultMsg>(m, msg, handleSendResult, cmd) ||
      dispatchResult<resumeResultMsg>(m, msg, handleResumeResult, cmd) ||
      dispatchResult<stopResultMsg>(m, msg, handleStopResult, cmd) ||
      dispatchResult<chainsResultMsg>(m, msg, handleChainsResult, cmd) ||
      dispatchResult<historyResultMsg>(m, msg, handleHistoryResult, cmd) ||
      dispatchResult<olderHistoryResultMsg>(m, msg, handleOlderHistoryResult, cmd) ||
      dispatchResult<shutdownResultMsg>(m, msg, handleShutdownResult, cmd) ||
      dispatchResult<modelSelectResultMsg>(m, msg, handleModelSelectResult, cmd) ||
      dispatchResult<catalogResultMsg>(m, msg, handleCatalogResult, cmd) ||
      dispatchResult<providerSyncResultMsg>(m, msg, handleProviderSyncResult, cmd) ||
      dispatchResult<providerAddResultMsg>(m, msg, handleProviderAddResult, cmd) ||
      dispatchResult<providerUpdateResultMsg>(m, msg, handleProviderUpdateResult, cmd) ||
      dispatchResult<runtimeHealthResultMsg>(m, msg, handleRuntimeHealthResult, cmd) ||
      dispatchResult<runtimeSwitchResultMsg>(m, msg, handleRuntimeSwitchResult, cmd) ||
      dispatchResult<settingsSchemaResultMsg>(m, msg, handleSettingsSchemaResult, cmd) ||
      dispatchResult<settingUpdateResultMsg>(m, msg, handleSettingUpdateResult, cmd) ||
      dispatchResult<workspaceContextResultMsg>(m, msg, handleWorkspaceContextResult, cmd) ||
      dispatchResult<pluginsResultMsg>(m, msg, handlePluginsResult, cmd) ||
      dispatchResult<skillsResultMsg>(m, msg, handleSkillsResult, cmd) ||
      dispatchResult<applicationsResultMsg>(m, msg, handleApplicationsResult, cmd) ||
      dispatchResult<pluginActionResultMsg>(m, msg, handlePluginActionResult, cmd) ||
      dispatchResult<skillActionResultMsg>(m, msg, handleSkillActionResult, cmd) ||
      dispatchResult<applicationActionResultMsg>(m, msg, handleApplicationActionResult, cmd) ||
      dispatchResult<authTokenStatusResultMsg>(m, msg, handleAuthTokenStatusResult, cmd) ||
      dispatchResult<authTokenRegenerateResultMsg>(m, msg, handleAuthTokenRegenerateResult, cmd)) {
    return cmd;
  }
  return fallThrough(m, msg);
}

bool anyActivity(const Model& m) {
  if (m.busy) return true;
  for (const auto& [chain, on] : m.working) {
    if (on) return true;
  }
  return false;
}

bool needsTicker(const Model& m) { return anyActivity(m) || sidebarTitleOverflows(m) || headerTitleOverflows(m); }

term::Cmd ensureSpinner(Model& m) {
  if (m.spinnerRunning || !needsTicker(m)) return {};
  m.spinnerRunning = true;
  return spinnerTickCmd();
}

term::Cmd spinnerTickCmd() {
  return term::Tick(kSpinnerInterval, [](auto) { return term::Msg(spinnerTickMsg{}); }, "spinnerTick");
}

}  // namespace ozmira::tui
