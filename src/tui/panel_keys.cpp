#include "tui/panel_keys.h"

#include <algorithm>

#include "tui/catalog/model_routes_input.h"
#include "tui/catalog/provider_form.h"
#include "tui/catalog/provider_panel.h"
#include "tui/catalog/runtime_form.h"
#include "tui/catalog/runtime_panel.h"
#include "tui/catalog/update_panel.h"
#include "tui/config/context_panel.h"
#include "tui/config/extension_panels.h"
#include "tui/config/memory_keys.h"
#include "tui/config/settings_keys.h"
#include "tui/kit/list_rules.h"
#include "tui/shell/activity_panel.h"
#include "tui/shell/attachments_panel.h"
#include "tui/shell/request_commands.h"
#include "tui/shell/result_handlers.h"
#include "tui/shell/sessions_panel.h"

namespace ozmira::tui {
namespace {

// j/k and the arrows move over the resumable chains, wrapping; Enter
// resumes the selected one.
term::Cmd handleResumeKey(Model& m, const std::string& key) {
  const auto choices = resumeChoices(m);
  const int n = static_cast<int>(choices.size());
  if (key == "j" || key == "down") {
    m.resumeIndex = wrapIndex(static_cast<int>(m.resumeIndex), +1, n);
  } else if (key == "k" || key == "up") {
    m.resumeIndex = wrapIndex(static_cast<int>(m.resumeIndex), -1, n);
  } else if (key == "esc") {
    m.mode = modeMain;
  } else if (key == "enter" && n > 0 && !m.busy) {
    // The list may have shrunk under a selection made earlier.
    m.resumeIndex = std::clamp<int64_t>(m.resumeIndex, 0, n - 1);
    m.status = "Resuming...";
    return startResume(m, *choices[static_cast<size_t>(m.resumeIndex)]);
  }
  return {};
}

void handleHelpKey(Model& m, const std::string& key) {
  if (key == "esc" || key == "enter" || key == "q") m.mode = modeMain;
}

term::Cmd handleShutdownKey(Model& m, const std::string& key) {
  if ((key == "y" || key == "Y" || key == "enter") && !m.busy) {
    claimBusy(m, busyAction::shutdown);
    m.status = "Requesting Ozmira shutdown...";
    return shutdownCmd(m.transport);
  }
  if (key == "n" || key == "N" || key == "esc") {
    m.mode = modeMain;
    // The panel does not show the status line: why a request failed is
    // read on the main screen, so cancelling does not cover it up.
    if (!m.status.starts_with(kShutdownFailedStatus)) m.status = "Shutdown cancelled";
  }
  return {};
}

}  // namespace

term::Cmd handleModalKey(Model& m, const term::KeyMsg& key) {
  switch (m.mode) {
    case modeResume:
      return handleResumeKey(m, key.name);
    case modeModel:
      return handleModelKey(m, key);
    case modeProvider:
      return handleProviderManagerKey(m, key);
    case modeProviderForm:
      return updateProviderForm(m, key);
    case modeRuntime:
      return handleRuntimeKey(m, key);
    case modeRuntimeForm:
      return updateRuntimeForm(m, key);
    case modeHelp:
      handleHelpKey(m, key.name);
      return {};
    case modeShutdown:
      return handleShutdownKey(m, key.name);
    case modeSettings:
      return handleSettingsKey(m, key);
    case modeMemory:
      return handleMemoryKey(m, key);
    case modeAttachments:
      handleAttachmentsKey(m, key);
      return {};
    case modeAttachment:
      handleAttachmentKey(m, key);
      return {};
    case modeUpdatePanel:
      return handleUpdatePanelKey(m, key);
    case modeActivity:
      return handleActivityKey(m, key);
    case modeWorkspaceContext:
      return handleContextKey(m, key);
    case modePlugins:
      return handlePluginsKey(m, key);
    case modeSkills:
      return handleSkillsKey(m, key);
    case modeApps:
      return handleAppsKey(m, key);
    default:
      // A mode without a panel of its own shows the help panel (modalView),
      // so it takes that panel's keys; a value outside the modes takes none.
      if (m.mode > modeMain && m.mode <= modeUpdatePanel) handleHelpKey(m, key.name);
      return {};
  }
}

}  // namespace ozmira::tui
