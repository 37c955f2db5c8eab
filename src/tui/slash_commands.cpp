/*
 * Turns a typed slash command into a change of the Model and the term::Cmd to run next.
 * handleCommand splits the text, looks its first word up in the commands table and passes the
 * trimmed rest to the runner found there. Runners change the Model at once, such as its mode or
 * status, and hand slower work like loading or installing back as a Cmd; an empty Cmd means
 * nothing is left to run. Names that share a runner behave alike.
 */
#include "tui/slash_commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/format.h"
#include "tui/catalog/catalog_requests.h"
#include "tui/catalog/provider_panel.h"
#include "tui/catalog/runtime_command.h"
#include "tui/catalog/update_argument.h"
#include "tui/catalog/update_commands.h"
#include "tui/catalog/update_panel.h"
#include "tui/config/context_panel.h"
#include "tui/config/extension_panels.h"
#include "tui/config/extension_requests.h"
#include "tui/config/memory_keys.h"
#include "tui/config/settings_keys.h"
#include "tui/model_command.h"
#include "tui/shell/activity_panel.h"
#include "tui/shell/attachment_collection.h"
#include "tui/shell/clipboard.h"
#include "tui/shell/conversation_focus.h"
#include "tui/shell/sessions_panel.h"
#include "tui/shell/stop_confirm.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/panel_notice.h"

namespace ozmira::tui {
namespace {

using commandRunner = term::Cmd (*)(Model& m, const std::string& argument);

term::Cmd quit(Model&, const std::string&) { return term::Quit(); }

// An empty argument opens the panel. Otherwise the argument picks a session or chain, and with no
// match the status says so and no panel opens.
term::Cmd resume(Model& m, const std::string& argument) {
  if (argument.empty()) return openResumePanel(m);
  const std::optional<protocol::Chain> chain = findResumeChoice(m, argument);
  if (!chain) {
    m.status = "No session or chain matches " + argument;
    return {};
  }
  return startResume(m, *chain);
}

term::Cmd chains(Model& m, const std::string&) { return openResumePanel(m); }

term::Cmd settings(Model& m, const std::string& argument) { return openSettingsPanel(m, argument); }

term::Cmd memory(Model& m, const std::string&) { return openMemoryPanel(m); }

term::Cmd model(Model& m, const std::string& argument) { return runModelCommand(m, argument); }

term::Cmd runtime(Model& m, const std::string& argument) { return handleRuntimeCommand(m, argument); }

term::Cmd providers(Model& m, const std::string&) {
  openProviderManager(m);
  return loadCatalogCmd(m.transport);
}

// Panels whose screen and keys are their own; the command only opens them.
template <mode panel>
term::Cmd openPanel(Model& m, const std::string&) {
  m.mode = panel;
  return {};
}

term::Cmd plugins(Model& m, const std::string&) { return openPlugins(m); }

term::Cmd skills(Model& m, const std::string&) { return openSkills(m); }

// "install" (lower case) and a path installs an application, the path sent
// as typed; anything else opens the applications panel and loads the list.
term::Cmd apps(Model& m, const std::string& argument) {
  // The word must end there or be followed by a space or tab, so "installer" is not taken for an
  // install and loads the list instead.
  const bool install = argument == "install" || argument.starts_with("install ") || argument.starts_with("install\t");
  if (!install) {
    openApps(m);
    return loadApplicationsCmd(m.transport);
  }
  // "install" has 7 letters: "install ./my app" leaves " ./my app", trimmed to "./my app" with its
  // inner space kept. For "install" alone the cut is at the very end, which substr allows, and the
  // path is empty.
  const std::string path(base::trimSpace(std::string_view(argument).substr(7)));
  if (path.empty()) {
    m.status = "Usage · /apps install <path>";
    return {};
  }
  openApps(m);
  claimBusy(m, busyAction::applicationAction);  // not refused while busy
  m.status = "Installing application...";
  awaitOpenedPanelAnswers(m);
  return installApplicationCmd(m.transport, path);
}

term::Cmd context(Model& m, const std::string&) { return openWorkspaceContext(m); }

term::Cmd newSession(Model& m, const std::string&) {
  // Leaves the model without a session or chain before the refresh, so the timeline is rendered
  // for no chain rather than the last one.
  setConversation(m, std::nullopt, "");
  m.sidebarPreviewIndex = 0;
  m.status = "New session · first message creates a child chain";
  refreshViewport(m);
  return {};
}

// Forgets the chain in view's nodes here only; the runtime keeps them.
term::Cmd clear(Model& m, const std::string&) {
  if (!m.chainID.empty()) {
    // The chain keeps an entry with an empty list. Dropping the history flags with it makes its
    // history count as incomplete again, so the hint to load earlier nodes can return once a node
    // arrives.
    m.nodes[m.chainID] = nodeList();
    m.unread.erase(m.chainID);
    m.historyOldest.erase(m.chainID);
    m.historyComplete.erase(m.chainID);
    m.historyOlderLoading.erase(m.chainID);
  }
  m.followTail = true;
  refreshViewport(m);
  return {};
}

term::Cmd attach(Model& m, const std::string& argument) {
  if (argument.empty()) {
    m.status = "Usage · /attach <file path>";
    return {};
  }
  // An error is told first; without one, a count of 0 means nothing was added, whether the file
  // was missing or is already attached.
  const attachmentsAdded added = addAttachmentText(m, argument);
  if (added.err) {
    m.status = added.err->message();
  } else if (added.count == 0) {
    m.status = "No readable file found · /attach <file path>";
  } else {
    m.status = fmt::format("Attached {} file(s)", added.count);
    // Attachments take rows above the composer, so the viewport has to give them up.
    resize(m);
  }
  return {};
}

term::Cmd attachments(Model& m, const std::string&) {
  if (m.attachments.empty()) {
    m.status = "No pending attachments";
    return {};
  }
  m.mode = modeAttachments;
  // An index left from a longer list is pulled back to the last entry: 7 with two attachments
  // becomes 1. The empty list has returned above, so the bound is never -1.
  m.attachmentIndex = std::min<int64_t>(m.attachmentIndex, static_cast<int64_t>(m.attachments.size()) - 1);
  return {};
}

term::Cmd activity(Model& m, const std::string&) {
  openActivity(m, "");
  return {};
}

// With a text the panel opens filtered by it; alone it opens ready for
// typing one.
term::Cmd search(Model& m, const std::string& argument) {
  openActivity(m, argument);
  if (argument.empty()) {
    m.activitySearching = true;
    m.activitySearch.focus();
  }
  return {};
}

term::Cmd copy(Model& m, const std::string& argument) { return copyTargetCmd(m, argument); }

term::Cmd paste(Model& m, const std::string&) {
  m.status = "Reading system clipboard...";
  return clipboardCmd();
}

term::Cmd detach(Model& m, const std::string&) {
  m.attachments.clear();
  m.status = "Attachments cleared";
  resize(m);
  return {};
}

term::Cmd version(Model& m, const std::string&) {
  m.updatePanelVersion = versionReport();
  return openUpdatePanel(m, "");
}

term::Cmd update(Model& m, const std::string& argument) {
  // No value means an argument it does not accept; the panel and its version text are then left
  // untouched.
  const std::optional<std::string> action = parseUpdateArgument(argument);
  if (!action) {
    m.status = "Usage: /update [check|apply]";
    return {};
  }
  m.updatePanelVersion = versionReport();
  return openUpdatePanel(m, *action);
}

term::Cmd stop(Model& m, const std::string&) {
  if (m.chainID.empty()) {
    m.status = "No chain selected";
    return {};
  }
  return stopFocusedChain(m);
}

// findCommand compares the name with the lower-cased word exactly, so a name needs its slash and
// lower case letters to be found.
struct slashCommand {
  std::string_view name;
  commandRunner run;
};

const slashCommand commands[] = {
    {"/quit", quit},
    {"/exit", quit},
    {"/resume", resume},
    {"/chains", chains},
    {"/model", model},
    {"/provider", providers},
    {"/providers", providers},
    {"/setting", settings},
    {"/settings", settings},
    {"/config", settings},
    {"/memory", memory},
    {"/runtime", runtime},
    {"/runtimes", runtime},
    {"/plugins", plugins},
    {"/plugin", plugins},
    {"/skills", skills},
    {"/skill", skills},
    {"/apps", apps},
    {"/applications", apps},
    {"/app", apps},
    {"/new", newSession},
    {"/clear", clear},
    {"/attach", attach},
    {"/attachments", attachments},
    {"/activity", activity},
    {"/search", search},
    {"/copy", copy},
    {"/paste", paste},
    {"/detach", detach},
    {"/help", openPanel<modeHelp>},
    {"/commands", openPanel<modeHelp>},
    {"/version", version},
    {"/update", update},
    {"/context", context},
    {"/rules", context},
    {"/stop", stop},
    {"/shutdown", openPanel<modeShutdown>},
};

// The command the text's first word names, in any case.
const slashCommand* findCommand(const std::vector<std::string_view>& words) {
  const std::string word = words.empty() ? "" : base::toLower(words.front());
  const auto command = std::find_if(std::begin(commands), std::end(commands),
                                    [&](const slashCommand& c) { return c.name == word; });
  return command == std::end(commands) ? nullptr : command;
}

}  // namespace

// Uses the same lookup as handleCommand, so a text is named a command here exactly when it would
// run there.
bool namesSlashCommand(std::string_view text) { return findCommand(base::splitFields(text)) != nullptr; }

term::Cmd handleCommand(Model& m, std::string_view text) {
  const std::vector<std::string_view> words = base::splitFields(text);
  const slashCommand* command = findCommand(words);
  if (command == nullptr) {
    m.status = "Unknown command · /help";
    return {};
  }
  std::string_view rest = text;
  // Only the lookup lowers the case; the rest is cut from the text itself, so "/attach My File"
  // passes "My File" on.
  if (rest.starts_with(words.front())) rest.remove_prefix(words.front().size());
  return command->run(m, std::string(base::trimSpace(rest)));
}

}  // namespace ozmira::tui
