/*
 * Sorts a message for the open panel's notice by the C++ type it holds. isPanelInput accepts keys
 * and the mouse presses that act; panelsAnswered looks the type up in one fixed table and hands
 * back a view of that row's modes. Key and mouse messages have no row in the table, so no message
 * counts as both input and answer.
 */
#include "tui/panel_answers.h"

#include <algorithm>
#include <typeindex>
#include <utility>
#include <vector>

#include "term/key.h"
#include "term/mouse.h"
#include "tui/catalog/catalog_requests.h"
#include "tui/catalog/runtime_switch.h"
#include "tui/config/auth_token_requests.h"
#include "tui/config/context_requests.h"
#include "tui/config/extension_requests.h"
#include "tui/config/settings_requests.h"
#include "tui/state/result_messages.h"

namespace ozmira::tui {
namespace {

struct answer {
  std::type_index type;
  std::vector<mode> panels;
};

// Takes the message type as a template argument, so a row cannot name a type that does not exist.
template <typename Msg>
answer answers(std::vector<mode> panels) {
  return {std::type_index(typeid(Msg)), std::move(panels)};
}

const std::vector<answer>& answerTable() {
  // Built once, on the first call, and constant from then on. The spans panelsAnswered returns
  // point into these vectors, so the table has to outlive every caller's use of them.
  static const std::vector<answer> table = {
      answers<resumeResultMsg>({modeResume}),
      answers<shutdownResultMsg>({modeShutdown}),
      answers<modelSelectResultMsg>({modeModel}),
      answers<catalogResultMsg>({modeModel, modeProvider}),
      answers<providerSyncResultMsg>({modeModel, modeProvider, modeProviderForm}),
      answers<providerAddResultMsg>({modeProvider, modeProviderForm}),
      answers<providerUpdateResultMsg>({modeProvider, modeProviderForm}),
      answers<runtimeHealthResultMsg>({modeRuntime, modeRuntimeForm}),
      answers<runtimeSwitchResultMsg>({modeRuntime, modeRuntimeForm}),
      answers<settingsSchemaResultMsg>({modeSettings, modeMemory}),
      answers<settingUpdateResultMsg>({modeSettings, modeMemory}),
      answers<authTokenStatusResultMsg>({modeSettings}),
      answers<authTokenRegenerateResultMsg>({modeSettings}),
      answers<clipboardWriteResultMsg>({modeSettings, modeActivity}),
      answers<workspaceContextResultMsg>({modeWorkspaceContext}),
      answers<pluginsResultMsg>({modePlugins}),
      answers<pluginActionResultMsg>({modePlugins}),
      answers<skillsResultMsg>({modeSkills}),
      answers<skillActionResultMsg>({modeSkills}),
      answers<applicationsResultMsg>({modeApps}),
      answers<applicationActionResultMsg>({modeApps}),
      answers<updateCheckResultMsg>({modeUpdatePanel}),
      answers<updateApplyResultMsg>({modeUpdatePanel}),
  };
  return table;
}

}  // namespace

bool isPanelInput(const term::Msg& msg) {
  // The pointer form of any_cast yields null for another type, where the reference form would
  // throw.
  if (std::any_cast<term::KeyMsg>(&msg) != nullptr) return true;
  const auto* mouse = std::any_cast<term::MouseMsg>(&msg);
  return mouse != nullptr && mouse->action == term::MouseAction::Press &&
         (mouse->button == term::MouseButton::Left || mouse->button == term::MouseButton::WheelUp ||
          mouse->button == term::MouseButton::WheelDown);
}

std::span<const mode> panelsAnswered(const term::Msg& msg) {
  const std::vector<answer>& table = answerTable();
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const answer& a) { return a.type == std::type_index(msg.type()); });
  // An empty span stands for "no panel". An empty message lands here too, since its type is void
  // and no row has that.
  if (found == table.end()) return {};
  return found->panels;
}

}  // namespace ozmira::tui
