#include "tui/modal_view.h"

#include "tui/catalog/model_routes_panel.h"
#include "tui/catalog/provider_form.h"
#include "tui/catalog/provider_panel.h"
#include "tui/catalog/runtime_form.h"
#include "tui/catalog/runtime_panel.h"
#include "tui/catalog/update_panel.h"
#include "tui/config/context_view.h"
#include "tui/config/extension_view.h"
#include "tui/config/memory_view.h"
#include "tui/config/settings_view.h"
#include "tui/shell/activity_panel.h"
#include "tui/shell/attachments_panel.h"
#include "tui/shell/help_panel.h"
#include "tui/shell/sessions_panel.h"
#include "tui/shell/shutdown_panel.h"
#include "tui/state/model.h"

namespace ozmira::tui {

std::string modalView(const Model& m) {
  switch (m.mode) {
    case modeResume:
      return resumeModalView(m);
    case modeShutdown:
      return shutdownModalView(m);
    case modeSettings:
      return settingsModalView(m);
    case modeMemory:
      return memoryModalView(m);
    case modeModel:
      return modelModalView(m);
    case modeProvider:
      return providerModalView(m);
    case modeProviderForm:
      return providerFormView(m);
    case modeRuntime:
      return runtimeModalView(m);
    case modeRuntimeForm:
      return runtimeFormView(m);
    case modeAttachments:
      return attachmentsModalView(m);
    case modeAttachment:
      return attachmentModalView(m);
    case modeUpdatePanel:
      return updatePanelModalView(m);
    case modeActivity:
      return activityModalView(m);
    case modeWorkspaceContext:
      return workspaceContextModalView(m);
    case modePlugins:
      return pluginsModalView(m);
    case modeSkills:
      return skillsModalView(m);
    case modeApps:
      return appsModalView(m);
    case modeHelp:
    default:
      return helpModalView(m);
  }
}

}  // namespace ozmira::tui
