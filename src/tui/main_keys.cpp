#include "tui/main_keys.h"

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/format.h"
#include "tui/catalog/catalog_requests.h"
#include "tui/catalog/provider_panel.h"
#include "tui/config/settings_keys.h"
#include "tui/kit/list_rules.h"
#include "tui/panel_keys.h"
#include "tui/shell/activity_panel.h"
#include "tui/shell/attachment_collection.h"
#include "tui/shell/clipboard.h"
#include "tui/shell/command_palette.h"
#include "tui/shell/composer.h"
#include "tui/shell/conversation_focus.h"
#include "tui/shell/message_submit.h"
#include "tui/shell/older_history.h"
#include "tui/shell/sessions_panel.h"
#include "tui/shell/sidebar_preview.h"
#include "tui/shell/stop_confirm.h"
#include "tui/shell/timeline_follow.h"
#include "tui/shell/timeline_tools.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/slash_commands.h"

namespace ozmira::tui {
namespace {

bool focusedChainWorking(const Model& m) {
  if (m.chainID.empty()) return false;
  const auto it = m.working.find(m.chainID);
  return it != m.working.end() && it->second;
}

// The keys that act the same whatever the composer holds; none when the key
// is not one of them.
std::optional<term::Cmd> handleFixedKey(Model& m, const std::string& key) {
  if (key == "alt+up" || key == "ctrl+up") {
    browsePromptHistory(m, -1);
  } else if (key == "alt+down" || key == "ctrl+down") {
    browsePromptHistory(m, +1);
  } else if (key == "pgup") {
    scrollTimelinePage(m, -1);
    return maybeLoadOlderHistory(m);
  } else if (key == "pgdown") {
    scrollTimelinePage(m, +1);
  } else if (key == "ctrl+home") {
    scrollTimelineTop(m);
    return maybeLoadOlderHistory(m);
  } else if (key == "ctrl+end") {
    if (m.ready) {
      followLatestTimeline(m);
      m.status = "Following latest activity";
    }
  } else if (key == "ctrl+o") {
    toggleFocusedTimelineTool(m);
  } else if (key == "ctrl+t") {
    toggleTimelineViewMode(m);
  } else if (key == "ctrl+v") {
    m.status = "Reading system clipboard...";
    return clipboardCmd();
  } else if (key == "ctrl+f") {
    openActivity(m, "");
    m.activitySearching = true;
    m.activitySearch.focus();
  } else if (key == "ctrl+y") {
    return copyTargetCmd(m, "");
  } else {
    return std::nullopt;
  }
  return term::Cmd();
}

// A paste that names existing files attaches them; any other paste is
// typed into the composer.
bool attachPastedPaths(Model& m, const term::KeyMsg& key) {
  if (!key.paste) return false;
  const attachmentsAdded added = addAttachmentText(m, key.text);
  if (added.err) {
    m.status = added.err->message();
    return true;
  }
  if (added.count == 0) return false;
  m.status = fmt::format("Attached {} file(s)", added.count);
  resize(m);
  return true;
}

// Up, Down and Enter over the sidebar's recent rows, while nothing is
// attached and the composer is blank.
std::optional<term::Cmd> handleSidebarPreviewKey(Model& m, const std::string& key) {
  if (m.session) return std::nullopt;
  const bool blank = base::trimSpace(m.input.value()).empty() && m.attachments.empty() && !m.busy;
  if (!blank) return std::nullopt;
  if (key == "up" || key == "down") {
    moveSidebarPreview(m, key == "up" ? -1 : +1);
    return previewSidebarSelection(m);
  }
  if (key == "enter") return confirmSidebarPreview(m);
  return std::nullopt;
}

// Moving in the palette and completing its highlighted row, while it
// shows rows.
std::optional<term::Cmd> handlePaletteKey(Model& m, const std::string& key) {
  if (key != "up" && key != "shift+tab" && key != "down" && key != "tab" && key != "right") return std::nullopt;
  const std::vector<commandCompletion> rows = commandSuggestions(m);
  const int n = static_cast<int>(rows.size());
  if (n == 0) return std::nullopt;
  if (key == "up" || key == "shift+tab") {
    m.commandIndex = wrapIndex(static_cast<int>(m.commandIndex), -1, n);
  } else if (key == "down") {
    m.commandIndex = wrapIndex(static_cast<int>(m.commandIndex), +1, n);
  } else if (auto row = highlightedCommand(m)) {
    completeCommand(m, *row);
  }
  return term::Cmd();
}

// Enter: the highlighted palette row, or a text beginning with "/", runs as
// a slash command; anything else is sent as a message. A text naming no
// command is only answered: it stays in the composer to be corrected.
term::Cmd submit(Model& m) {
  const std::string text(base::trimSpace(m.input.value()));
  if ((text.empty() && m.attachments.empty()) || m.busy) return {};
  if (auto row = highlightedCommand(m)) {
    clearSubmittedComposer(m);
    return handleCommand(m, row->Execute);
  }
  if (text.starts_with("/")) {
    if (namesSlashCommand(text)) clearSubmittedComposer(m);
    return handleCommand(m, text);
  }
  return submitComposer(m);
}

std::optional<term::Cmd> handleMainKey(Model& m, const std::string& key) {
  if (key == "enter") return submit(m);
  if (key == "ctrl+j") {
    m.input.insertString("\n");
    return term::Cmd();
  }
  if (key == "tab") return switchChain(m, +1);
  if (key == "shift+tab") return switchChain(m, -1);
  if (key == "ctrl+r") return openResumePanel(m);
  if (key == "ctrl+g") return openSettingsPanel(m, "");
  if (key == "ctrl+p") {
    openProviderManager(m);
    return loadCatalogCmd(m.transport);
  }
  return std::nullopt;
}

term::Cmd typeIntoComposer(Model& m, const term::KeyMsg& key) {
  const std::string before = m.input.value();
  term::Cmd cmd = m.input.update(key);
  if (m.input.value() != before) resetPromptHistoryNavigation(m);
  clampCommandIndex(m);
  return cmd;
}

term::Cmd handleMainScreenKey(Model& m, const term::KeyMsg& key) {
  const std::string& name = key.name;  // a paste's is bracketed, so it matches no binding
  if (name == "esc" && focusedChainWorking(m) && !m.busy) return handleWorkingChainEsc(m);
  m.stopConfirmUntil = {};  // any other key cancels an armed stop
  if (auto cmd = handleFixedKey(m, name)) return std::move(*cmd);
  if (attachPastedPaths(m, key)) return {};
  if (auto cmd = handleSidebarPreviewKey(m, name)) return std::move(*cmd);
  if (auto cmd = handlePaletteKey(m, name)) return std::move(*cmd);
  if (auto cmd = handleMainKey(m, name)) return std::move(*cmd);
  return typeIntoComposer(m, key);
}

}  // namespace

term::Cmd handleKey(Model& m, const term::KeyMsg& key) {
  if (key.name == "ctrl+c") return term::Quit();
  if (m.mode != modeMain) return handleModalKey(m, key);
  // The palette's rows sit above the composer: when a key changes how many
  // show, the timeline's viewport takes the new height at once, so its
  // last lines are never hidden under the composer.
  const int64_t extraRows = composerExtraRows(m);
  term::Cmd cmd = handleMainScreenKey(m, key);
  if (composerExtraRows(m) != extraRows) resize(m);
  return cmd;
}

}  // namespace ozmira::tui
