#pragma once

// The attachments list ("/attachments") and the details of one attachment:
// reviewing what goes with the next message and removing from it. Nothing
// here talks to the runtime.

#include <cstdint>
#include <string>

#include "term/key.h"
#include "tui/kit/panel_frame.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Shows the details of the attachment at index, returning to backMode when
// they close; nothing for an index outside the list.
void openAttachmentDetail(Model& m, int64_t index, mode backMode);
// Takes the attachment at index out of the next message (the selection
// stays in the list) and reports it; false for an index outside the list.
bool removeAttachmentAt(Model& m, int64_t index);

// The details panel's rectangle: the default one at most 88 × 22, centred.
modalRect attachmentModalGeometryFor(int screenWidth, int screenHeight);

void handleAttachmentsKey(Model& m, const term::KeyMsg& key);
void handleAttachmentKey(Model& m, const term::KeyMsg& key);
// A click on body row `row` of the list drawn in `rect` opens the details
// of the attachment drawn there; elsewhere it does nothing.
void handleAttachmentsMouse(Model& m, const modalRect& rect, int row);

// The whole screen with the list in the default rectangle: a window of the
// attachments around attachmentIndex, each with its kind and size flush
// right, and a position counter.
std::string attachmentsModalView(const Model& m);
// The whole screen with the details of the attachment at attachmentIndex:
// name, kind, size and media type, path, handling hint and preferred tools.
std::string attachmentModalView(const Model& m);

}  // namespace ozmira::tui
