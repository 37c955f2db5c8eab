/*
 * Turns the composer's contents into an outgoing message: it empties the input, records the
 * submission as pending on the model, marks it busy and returns the command that sends it.
 */
#include "tui/shell/message_submit.h"

#include "base/format.h"
#include "tui/shell/composer.h"
#include "tui/shell/request_commands.h"

namespace ozmira::tui {

void clearSubmittedComposer(Model& m) {
  m.input.setValue("");
  discardDraft(m);
  m.commandIndex = 0;
}

term::Cmd submitComposer(Model& m) {
  // Kept as an own string, because the input is emptied before the text is used.
  const std::string text(base::trimSpace(m.input.value()));
  // Attachments alone are enough to send.
  if ((text.empty() && m.attachments.empty()) || m.busy) return {};

  clearSubmittedComposer(m);
  rememberPrompt(m, text);
  m.pendingDraftKey = draftKey(m);
  m.pendingPrompt = text;
  m.pendingAttachments = m.attachments;
  m.sendEventChains.clear();
  claimBusy(m, busyAction::send);
  m.status = "Sending...";

  protocol::SendMessageParams params;
  if (m.session) params.SessionID = m.session->ID;
  params.ChainID = m.chainID;
  params.CWD = m.cwd;
  params.Text = text;
  params.Attachments = m.attachments;
  return sendMessageCmd(m.transport, std::move(params));
}

}  // namespace ozmira::tui
