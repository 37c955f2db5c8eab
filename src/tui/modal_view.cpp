/*
 * Draws the open panel by switching on m.mode twice: panelScreen picks the view that renders the
 * screen, and panelRect picks the rectangle for the same mode. modalView joins the two, placing a
 * notice, when there is one, on the subtitle row of that rectangle. The switches must therefore
 * agree with the layout each view uses, or the notice lands on the wrong row. No state is kept or
 * changed; everything is read from the const Model.
 */
#include "tui/modal_view.h"

#include "tui/catalog/model_routes_geometry.h"
#include "tui/catalog/model_routes_panel.h"
#include "tui/catalog/provider_form.h"
#include "tui/catalog/provider_panel.h"
#include "tui/catalog/runtime_form.h"
#include "tui/catalog/runtime_panel.h"
#include "tui/catalog/update_panel.h"
#include "tui/config/context_view.h"
#include "tui/config/extension_view.h"
#include "tui/config/memory_geometry.h"
#include "tui/config/memory_view.h"
#include "tui/config/settings_geometry.h"
#include "tui/config/settings_view.h"
#include "tui/kit/panel_frame.h"
#include "tui/shell/activity_panel.h"
#include "tui/shell/attachments_panel.h"
#include "tui/shell/footer.h"
#include "tui/shell/help_panel.h"
#include "tui/shell/sessions_panel.h"
#include "tui/shell/shutdown_panel.h"
#include "tui/state/model.h"
#include "tui/state/panel_notice.h"

namespace ozmira::tui {
namespace {

std::string panelScreen(const Model& m) {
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
    // modeMain would end up here too, but Model::View draws the main screen before it asks for a
    // panel.
    default:
      return helpModalView(m);
  }
}

}  // namespace

// Modes without a case, among them the sessions, activity, attachments and help panels, use the
// common rectangle. A new panel with its own geometry needs a case here as well as in panelScreen.
modalRect panelRect(const Model& m) {
  const int width = static_cast<int>(m.width), height = static_cast<int>(m.height);
  switch (m.mode) {
    case modeModel:
      return modelModalGeometryFor(width, height);
    case modeProvider:
      return providerModalGeometryFor(width, height);
    case modeProviderForm:
      // The form's size goes into the geometry, so the rectangle has to be computed from the
      // current form on each draw.
      return providerFormModalGeometryFor(width, height, m.providerForm.size());
    case modeAttachment:
      return attachmentModalGeometryFor(width, height);
    case modeShutdown:
      return shutdownModalGeometryFor(width, height);
    case modeSettings:
      return settingsModalGeometryFor(width, height);
    case modeMemory:
      return memoryModalGeometryFor(width, height);
    case modePlugins:
    case modeSkills:
    case modeApps:
      return managersModalGeometryFor(width, height);
    case modeRuntime:
      return runtimeModalGeometryFor(width, height);
    case modeRuntimeForm:
      return runtimeFormModalGeometryFor(width, height, m.runtimeForm.size());
    default:
      return modalGeometryFor(width, height);
  }
}

std::string modalView(const Model& m) {
  std::string screen = panelScreen(m);
  const std::string_view notice = openPanelNotice(m);
  // With no notice the screen goes out as drawn, and the rectangle is not computed.
  if (notice.empty()) return screen;
  // Failure is judged from the wording of the notice, so rewording a status text can change how it
  // is marked.
  return withSubtitleNotice(screen, panelRect(m), notice, statusIndicatesFailure(notice));
}

}  // namespace ozmira::tui
