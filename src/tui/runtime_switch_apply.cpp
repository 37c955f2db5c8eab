#include "tui/runtime_switch_apply.h"

#include <fmt/format.h>

#include "base/format.h"
#include "client/runtime_store.h"
#include "tui/catalog/catalog.h"
#include "tui/catalog/runtime_store_use.h"
#include "tui/shell/composer.h"
#include "tui/shell/conversation_focus.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {

term::Cmd handleRuntimeSwitchResult(Model& m, const runtimeSwitchResultMsg& msg) {
  releaseBusy(m, busyAction::runtimeSwitch);
  if (msg.err) {
    reportFailure(m, "Runtime switch failed: " + msg.err->message(), {modeRuntime, modeRuntimeForm});
    return {};
  }
  return applyRuntimeSwitch(m, msg);
}

void applyHelloSnapshot(Model& m, const protocol::HelloResult& hello) {
  takeHelloLists(m, hello);
  m.nodes.clear();
  m.working.clear();
  m.unread.clear();
  m.historySyncing.clear();
  m.historyDirty.clear();
  m.chainsSyncing = m.chainsDirty = false;  // the old runtime's answers are ignored
  m.historyOldest.clear();
  m.historyComplete.clear();
  m.historyOlderLoading.clear();
  m.activityExpanded.clear();
  m.toolExpanded.clear();
  m.drafts.clear();
  m.toolFocusKey.clear();
  m.timelineHits = {};
  clearPendingSubmission(m);
  setConversation(m, std::nullopt, "");
  m.sidebarPreviewIndex = 0;
  m.followTail = true;
  ensureProviders(m);
  ensureModelPurposes(m);
  syncModelSelection(m);
  clampCatalogSelection(m);
  refreshViewport(m);
}

term::Cmd applyRuntimeSwitch(Model& m, const runtimeSwitchResultMsg& msg) {
  const std::shared_ptr<client::Transport> old = m.transport;
  m.transport = msg.transport;
  m.disconnected = false;
  // The old connection's token status answer is ignored, so its loading
  // mark would keep the new runtime from ever being asked.
  m.authTokenLoading = false;
  m.attachConfig = msg.cfg;
  m.attachProfile = msg.name;
  m.attachAPIBase = client::firstNonEmptyString({msg.apiBase, msg.cfg.APIBase});
  m.attachAPIToken = client::firstNonEmptyString({msg.apiToken, msg.cfg.APIToken});
  m.attachSocket = client::firstNonEmptyString({msg.socket, msg.cfg.SocketPath});
  if (!base::trimSpace(msg.hello.CWD).empty()) {
    m.cwd = msg.hello.CWD;
  } else if (!base::trimSpace(msg.cfg.CWD).empty()) {
    m.cwd = msg.cfg.CWD;
  }
  applyHelloSnapshot(m, msg.hello);
  m.status = fmt::format("Active runtime {} · {}{} · {} session(s) loaded",
                         client::firstNonEmptyString({msg.name, m.runtimeStore.Active}), m.attachAPIBase, msg.note,
                         m.sessions.size());
  if (m.mode == modeRuntime || m.mode == modeRuntimeForm) {
    m.mode = modeRuntime;
    clampRuntimeSelection(m);
  }
  // Closed only now that it is no longer current: the end of its event
  // stream and its late results are ignored as those of a replaced
  // connection, so no false disconnection is reported.
  if (old && old != m.transport) (void)old->Close();
  return waitEventCmd(m.transport);
}

}  // namespace ozmira::tui
