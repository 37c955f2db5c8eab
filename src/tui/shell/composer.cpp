/*
 * Keeps the composer's state on the shared Model and draws it. Unsent text and attachments live in
 * m.drafts under a key computed from the chain in view, so a caller stashes before changing
 * m.chainID and restores after. The pending fields hold a message until its send succeeds or
 * fails, and the prompt history is walked with an index plus the text saved before the walk.
 */
#include "tui/shell/composer.h"

#include <algorithm>
#include <set>
#include <vector>

#include "base/format.h"
#include "text/lines.h"
#include "text/repeat.h"
#include "text/truncate.h"
#include "tui/shell/attachment_view.h"
#include "tui/shell/command_palette.h"
#include "tui/shell/marquee.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/kit/palette.h"
#include "tui/kit/text_fit.h"

namespace ozmira::tui {
namespace {

constexpr int kComposerRows = 3;

}  // namespace

void configureComposerInput(widgets::TextArea& input) {
  const text::Style plain;
  input.focusedStyle.base = plain;
  input.focusedStyle.text = plain.foreground(colorText);
  input.focusedStyle.cursorLine = plain.foreground(colorText);
  input.focusedStyle.placeholder = plain.foreground(colorDim);
  input.focusedStyle.prompt = plain.foreground(colorAccent);
  input.cursorStyle = plain.foreground(colorDarkBackground).background(colorAccent);
}

// The prefixes keep a chain id and a directory from sharing a key.
std::string draftKey(const Model& m) {
  if (!m.chainID.empty()) return "chain:" + m.chainID;
  return "new:" + m.cwd;
}

void stashDraft(Model& m) {
  composerDraft draft{m.input.value(), m.attachments};
  if (draft.Text.empty() && draft.Attachments.empty()) {
    m.drafts.erase(draftKey(m));
    return;
  }
  m.drafts[draftKey(m)] = std::move(draft);
}

void restoreDraft(Model& m) {
  composerDraft draft;
  // Copies the draft, so the stored one stays until a later stash or discard.
  if (auto it = m.drafts.find(draftKey(m)); it != m.drafts.end()) draft = it->second;
  m.input.setValue(draft.Text);
  m.attachments = std::move(draft.Attachments);
  resize(m);  // the draft's palette and attachment rows change the layout
  resetPromptHistoryNavigation(m);
  clampCommandIndex(m);
}

void discardDraft(Model& m) { m.drafts.erase(draftKey(m)); }

void attachSentConversation(Model& m, const protocol::Session& session, const std::string& chainID) {
  const std::string oldKey = draftKey(m);
  // Must run before chainID changes, since the key depends on it. An empty composer carries
  // nothing, and a draft already stored for the new chain then comes back.
  stashDraft(m);
  std::optional<composerDraft> carried;
  if (auto it = m.drafts.find(oldKey); it != m.drafts.end()) carried = it->second;

  m.session = session;
  m.chainID = chainID;
  m.toolFocusKey.clear();
  m.followTail = true;
  m.unread.erase(chainID);
  resetSidebarMarquee(m, chainID);

  const std::string newKey = draftKey(m);
  if (newKey != oldKey && carried) {
    // For example, text under "new:/work/project" moves to "chain:c9", and the old key is removed
    // so the text does not reappear in the next new conversation there.
    m.drafts[newKey] = std::move(*carried);
    m.drafts.erase(oldKey);
  }
  restoreDraft(m);
}

void restoreFailedSubmission(Model& m) {
  // Newly typed text wins over the failed prompt, and another conversation's composer is left
  // alone; the prompt is then forgotten.
  if (!m.pendingPrompt.empty() && draftKey(m) == m.pendingDraftKey && m.input.value().empty()) {
    m.input.setValue(m.pendingPrompt);
    resetPromptHistoryNavigation(m);
  }
  clearPendingSubmission(m);
}

void clearPendingSubmission(Model& m) {
  m.pendingDraftKey.clear();
  m.pendingPrompt.clear();
  m.pendingAttachments.clear();
}

void removeSubmittedAttachments(Model& m) {
  std::set<std::string> sent;
  for (const auto& a : m.pendingAttachments) sent.insert(a.Path);
  std::erase_if(m.attachments, [&](const protocol::Attachment& a) { return sent.contains(a.Path); });
}

void rememberPrompt(Model& m, std::string_view text) {
  const std::string prompt(base::trimSpace(text));
  if (prompt.empty()) return;
  if (m.promptHistory.empty() || m.promptHistory.back() != prompt) m.promptHistory.push_back(prompt);
  // With 101 entries the erased range ends 100 before the end, which drops one.
  if (m.promptHistory.size() > kPromptHistoryLimit) {
    m.promptHistory.erase(m.promptHistory.begin(),
                          m.promptHistory.end() - static_cast<std::ptrdiff_t>(kPromptHistoryLimit));
  }
  resetPromptHistoryNavigation(m);
}

bool browsePromptHistory(Model& m, int64_t step) {
  const auto n = static_cast<int64_t>(m.promptHistory.size());
  if (n == 0 || step == 0) return false;
  // An index of n stands for the live text, and an index outside 0..n is treated the same.
  if (m.historyIndex < 0 || m.historyIndex > n) m.historyIndex = n;
  // Saves when a walk starts from the live text. Edits to a recalled entry are overwritten by the
  // next step.
  if (m.historyIndex == n) m.historyScratch = m.input.value();
  const int64_t target = std::clamp<int64_t>(m.historyIndex + step, 0, n);
  if (target == m.historyIndex) return false;
  m.historyIndex = target;
  m.input.setValue(target == n ? m.historyScratch : m.promptHistory[static_cast<size_t>(target)]);
  m.commandIndex = 0;
  return true;
}

void resetPromptHistoryNavigation(Model& m) {
  m.historyIndex = static_cast<int64_t>(m.promptHistory.size());
  m.historyScratch.clear();
}

int64_t composerExtraRows(const Model& m) { return commandPaletteRows(m) + attachmentRows(m); }

std::string composerBox(std::string_view inputView, int width) {
  // The side frames take four cells. At width 40 this gives 36; the title row's fixed parts take
  // 28, so 36 - 24 = 12 dashes fill it.
  const int w = std::max(width - 4, 12);
  std::vector<std::string_view> lines = text::splitLines(inputView);
  // The loop below reads three lines, so shorter input is padded with empty views.
  lines.resize(std::max<size_t>(lines.size(), kComposerRows));

  std::vector<std::string> rows;
  rows.push_back(dimStyle.render("╭─") + text::Style().bold(true).foreground(colorAccent).render(" Message ") +
                 dimStyle.render(text::repeat("─", std::max(w - 24, 1)) + " enter to send " + "─╮"));
  for (int i = 0; i < kComposerRows; ++i) {
    rows.push_back(dimStyle.render("│ ") + padRight(text::truncate(lines[static_cast<size_t>(i)], w), w) +
                   dimStyle.render(" │"));
  }
  rows.push_back(dimStyle.render("╰" + text::repeat("─", w + 2) + "╯"));

  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += '\n';
    // With the floor of 12, rows are at least 16 cells wide, so a narrower screen needs this cut.
    out += padRight(text::truncate(rows[i], width), width);
  }
  return out;
}

std::string composerView(const Model& m, int width) {
  std::string out;
  // The rows added here and below must match composerExtraRows, or the layout reserves the wrong
  // height.
  if (std::string rows = commandPaletteView(m, width); !rows.empty()) out = rows + "\n";
  if (std::string rows = attachmentView(m, width); !rows.empty()) out += rows + "\n";
  return out + composerBox(m.input.view(), width);
}

}  // namespace ozmira::tui
