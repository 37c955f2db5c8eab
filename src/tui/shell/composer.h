#pragma once

// The composer at the bottom of the main screen: its look, the unsent text
// and attachments kept per conversation (drafts), the message being sent
// (the pending submission), and the history of sent prompts.

#include <string>
#include <string_view>

#include "protocol/records.h"
#include "tui/state/model.h"
#include "widgets/textarea.h"

namespace ozmira::tui {

inline constexpr size_t kPromptHistoryLimit = 100;

// The composer's styles and cursor.
void configureComposerInput(widgets::TextArea& input);

// "chain:" and the chain in view, or "new:" and the working directory.
std::string draftKey(const Model& m);

// Keeps the composer's text (untrimmed) and attachments under the current
// draft key, or deletes that key's draft when both are empty.
void stashDraft(Model& m);
// Loads the composer from the current draft key (empty when there is none).
void restoreDraft(Model& m);
// Deletes the current draft key's draft.
void discardDraft(Model& m);

// After a successful send: the conversation moves to the returned session
// and chain, and whatever was typed meanwhile moves with it.
void attachSentConversation(Model& m, const protocol::Session& session, const std::string& chainID);
// After a failed send: the prompt comes back when the user is still in the
// same conversation and has typed nothing since. Forgets the submission.
void restoreFailedSubmission(Model& m);
void clearPendingSubmission(Model& m);
// Drops the attachments that were sent from the composer.
void removeSubmittedAttachments(Model& m);

// Records a sent prompt (trimmed; blank ones and repeats of the last are
// not), keeping the newest kPromptHistoryLimit.
void rememberPrompt(Model& m, std::string_view text);
// One step back (-1) or forward (+1) through the prompt history; past the
// newest entry the text typed before browsing comes back. True when the
// composer's text was replaced.
bool browsePromptHistory(Model& m, int64_t step);
void resetPromptHistoryNavigation(Model& m);

// The rows composerView draws above the box: the palette's (at most 5)
// and one per attachment row (at most 3).
int64_t composerExtraRows(const Model& m);

// The composer box for the text area's rendered lines: a titled rounded
// frame around three text rows, every row `width` cells wide.
std::string composerBox(std::string_view inputView, int width);
// The composer block the main screen places, `width` cells wide.
std::string composerView(const Model& m, int width);

}  // namespace ozmira::tui
