/*
 * Applies the outcome of finished requests to the model. A handler first ends the busy or syncing
 * mark of its request, then leaves early on an error, and only after that stores the result, sets
 * the status and redraws. The command it returns continues the work: a send or resume loads
 * history, and a history answer may start a repeat load or an older page. Dirty marks set while a
 * load was running are used up here, so many events lead to one reload.
 */
#include "tui/shell/result_handlers.h"

#include <optional>
#include <set>

#include <fmt/format.h>

#include "tui/kit/labels.h"
#include "tui/kit/purpose_label.h"
#include "tui/shell/attachment_collection.h"
#include "tui/shell/command_palette.h"
#include "tui/shell/composer.h"
#include "tui/shell/conversation_focus.h"
#include "tui/shell/node_store.h"
#include "tui/shell/older_history.h"
#include "tui/shell/request_commands.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/catalog_selection.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {
namespace {

// Each chain loses its working mark and reads as completed.
void markChainsStopped(Model& m, const std::vector<std::string>& chainIDs) {
  for (const auto& id : chainIDs) {
    m.working.erase(id);
    // An id missing from the chain list has still lost its working mark above.
    for (auto& chain : m.chains) {
      if (chain.ID == id) chain.Status = "completed";
    }
  }
}

// The status for attachments a clipboard read added; false when it added
// none and the read's next form is to be tried.
bool reportClipboardAttachments(Model& m, const attachmentsAdded& added) {
  // An error counts as handled, so a clipboard read stops here and its text is not inserted as
  // well.
  if (added.err) {
    m.status = added.err->message();
    return true;
  }
  if (added.count == 0) return false;
  m.status = fmt::format("Pasted {} clipboard attachment(s)", added.count);
  resize(m);  // the composer grew by attachment rows
  return true;
}

// Creates the chain's node list if there is none yet, even when the answer is empty.
void mergeLoadedNodes(Model& m, const std::string& chainID, std::vector<protocol::Node> nodes) {
  m.nodes[chainID].mergeNodes(std::move(nodes));
}

}  // namespace

term::Cmd handleSendResult(Model& m, const sendResultMsg& msg) {
  releaseBusy(m, busyAction::send);
  // Taken before the error check so that a failed send leaves no chains behind for the next one.
  // The clear is needed because a moved-from set has no guaranteed content.
  const std::set<std::string> evented = std::move(m.sendEventChains);
  m.sendEventChains.clear();
  if (msg.err) {
    restoreFailedSubmission(m);
    m.status = "Send failed: " + msg.err->message();
    return {};
  }
  const std::string& chainID = msg.result.ChainID;
  // Only what was submitted goes: with "/a" pending, "/a" and "/later" become "/later". This has
  // to come before the pending submission is cleared.
  if (!m.pendingAttachments.empty()) removeSubmittedAttachments(m);
  attachSentConversation(m, msg.result.Session, chainID);
  clearPendingSubmission(m);
  // When the chain's own nodes came before this answer, they have said
  // whether it still works (a reply that came first has finished it).
  if (!evented.contains(chainID)) m.working[chainID] = true;
  upsertSession(m, msg.result.Session);
  m.status = "Attached · " + shortID(chainID);
  refreshViewport(m);  // the chain in view changed
  return term::Batch(loadHistoryCmd(m.transport, chainID), loadChainsCmd(m.transport, m.cwd));
}

// The mode changes only on success. The chain gets no working mark, since resuming sends no
// message.
term::Cmd handleResumeResult(Model& m, const resumeResultMsg& msg) {
  releaseBusy(m, busyAction::resume);
  if (msg.err) {
    reportFailure(m, "Resume failed: " + msg.err->message(), {modeResume});
    return {};
  }
  setConversation(m, msg.result.Session, msg.result.ChainID);
  m.mode = modeMain;
  m.status = "Resumed · " + shortID(msg.result.ChainID);
  refreshViewport(m);  // the chain in view changed
  return loadHistoryCmd(m.transport, msg.result.ChainID);
}

term::Cmd handleStopResult(Model& m, const stopResultMsg& msg) {
  releaseBusy(m, busyAction::stop);
  if (msg.err) {
    m.status = "Stop failed: " + msg.err->message();
    return {};
  }
  const auto& stopped = msg.result.StoppedChainIDs;
  markChainsStopped(m, stopped);
  m.status = stopped.empty() ? "Chain is already idle"
                             : fmt::format("Stopped {} chain(s) · next message resumes", stopped.size());
  return loadChainsCmd(m.transport, m.cwd);
}

term::Cmd handleChainsResult(Model& m, const chainsResultMsg& msg) {
  m.chainsSyncing = false;
  if (msg.err) {
    m.chainsDirty = false;
    return {};
  }
  m.chains = msg.chains;
  if (!m.chainsDirty) return {};
  // Cleared before the reload starts, so that only events arriving during the new load can ask for
  // another.
  m.chainsDirty = false;
  return beginChainsReload(m);
}

term::Cmd handleHistoryResult(Model& m, historyResultMsg&& msg) {
  // Stays valid below, because only msg.nodes is moved from.
  const std::string& chainID = msg.chainID;
  m.historySyncing.erase(chainID);
  if (msg.err) {
    m.historyDirty.erase(chainID);
    m.status = "History failed: " + msg.err->message();
    return {};
  }
  mergeLoadedNodes(m, chainID, std::move(msg.nodes));
  const nodeList& list = m.nodes[chainID];
  // Judged on the merged list, not on this answer alone: an oldest Sequence of 1 means nothing
  // earlier is left, while 2 means node 1 is still to be loaded.
  recordHistoryBounds(m, chainID, list.empty() || list.front().Sequence < 2);
  refreshViewport(m);
  if (auto dirty = m.historyDirty.find(chainID); dirty != m.historyDirty.end()) {
    // Copied out because erasing the entry ends the iterator.
    const bool again = dirty->second;
    m.historyDirty.erase(dirty);
    if (again) return beginHistoryReconcile(m, chainID);
  }
  if (chainID == m.chainID) return maybeLoadOlderHistory(m);
  return {};
}

term::Cmd handleOlderHistoryResult(Model& m, olderHistoryResultMsg&& msg) {
  const std::string& chainID = msg.chainID;
  m.historyOlderLoading.erase(chainID);
  if (msg.err) {
    m.status = "Earlier history failed: " + msg.err->message();
    refreshViewport(m);
    return {};
  }
  // The old bound is copied before the merge, since recordHistoryBounds updates the map it is
  // compared with below.
  const auto before = m.historyOldest.find(chainID);
  const std::optional<int64_t> oldestBefore =
      before == m.historyOldest.end() ? std::nullopt : std::optional<int64_t>(before->second);
  const size_t loaded = msg.nodes.size();
  mergeLoadedNodes(m, chainID, std::move(msg.nodes));
  recordHistoryBounds(m, chainID, msg.reachedStart);
  // A chain out of view keeps its new nodes and bounds, but the status and viewport belong to
  // another chain.
  if (chainID != m.chainID) return {};

  refreshViewportBelowOlderNodes(m);

  if (msg.reachedStart) {
    m.status = "Reached the beginning of this chain";
  } else if (loaded == 0) {
    m.status = "No earlier nodes in this window · keep scrolling";
  } else {
    m.status = fmt::format("Loaded {} earlier node(s) · keep scrolling for more", loaded);
  }
  // The next page at once only when this one reached further back: a page
  // that brought nothing older would be asked for again and again.
  const auto after = m.historyOldest.find(chainID);
  // With 30 as the oldest before, a page down to 10 allows another request; an empty page leaves
  // 30, which is not below 30, and paging stops.
  const bool reachedFurther =
      after != m.historyOldest.end() && (!oldestBefore || after->second < *oldestBefore);
  if (!msg.reachedStart && reachedFurther && m.viewport.yOffset() == 0) return maybeLoadOlderHistory(m);
  return {};
}

term::Cmd handleShutdownResult(Model& m, const shutdownResultMsg& msg) {
  releaseBusy(m, busyAction::shutdown);
  if (msg.err) {
    // Reset here because an earlier accepted shutdown may have set it.
    m.shuttingDown = false;
    reportFailure(m, std::string(kShutdownFailedStatus) + msg.err->message(), {modeShutdown});
    return {};
  }
  m.shuttingDown = true;
  m.status = "Ozmira is shutting down...";
  return shutdownQuitCmd();
}

void handleModelSelectResult(Model& m, const modelSelectResultMsg& msg) {
  releaseBusy(m, busyAction::modelSelect);
  if (msg.err) {
    reportFailure(m, "Model selection failed: " + msg.err->message(), {modeModel});
    return;
  }
  applyModelSelection(m, msg.selection.Purpose, msg.selection.Model);
  m.status = modelPurposeLabel(msg.selection.Purpose) + " · " + modelLabel(msg.selection.Model);
}

void handleClipboardResult(Model& m, const clipboardResultMsg& msg) {
  if (msg.err) {
    m.status = "Paste failed: " + msg.err->message();
    return;
  }
  const clipboardPayload& payload = msg.payload;
  // Paths are tried first, then text as a list of paths, then text as input. Paths that add
  // nothing fall through, so with no text the status says the clipboard is empty.
  if (!payload.Paths.empty() && reportClipboardAttachments(m, addAttachmentPaths(m, payload.Paths))) return;
  if (payload.Text.empty()) {
    m.status = "Clipboard is empty";
    return;
  }
  if (reportClipboardAttachments(m, addAttachmentText(m, payload.Text))) return;
  // Measured before the insert, so that the layout is redone only if the row count changes.
  const int64_t extraRows = composerExtraRows(m);
  m.input.insertString(payload.Text);
  m.status = "Pasted from system clipboard";
  resetPromptHistoryNavigation(m);
  clampCommandIndex(m);
  if (composerExtraRows(m) != extraRows) resize(m);  // the text may open the palette
}

void handleClipboardWriteResult(Model& m, const clipboardWriteResultMsg& msg) {
  if (msg.err) {
    m.status = "Copy failed: " + msg.err->message();
    return;
  }
  m.status = "Copied " + msg.label + " · " + msg.backend;
}

}  // namespace ozmira::tui
