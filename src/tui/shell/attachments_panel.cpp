/*
 * Draws and drives two modal screens over the model's attachments: a list and the details of one
 * entry. Both share attachmentIndex as the selection, and the mode decides which one is open.
 * Enter or a click in the list goes through openAttachmentDetail, which stores the index and the
 * mode to return to; the details' keys later read that mode back. Removal from either screen goes
 * through removeAttachmentAt, which keeps the index within the list, and the key handler then
 * picks the next mode. The views only read the model and look the attachment up again on each
 * drawing.
 */
#include "tui/shell/attachments_panel.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "text/lines.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/kit/byte_size.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"
#include "tui/kit/list_rows.h"
#include "tui/kit/list_rules.h"
#include "tui/kit/palette.h"
#include "tui/kit/word_wrap.h"
#include "tui/shell/attachment_view.h"
#include "tui/shell/timeline_viewport.h"

namespace ozmira::tui {
namespace {

int attachmentCount(const Model& m) { return static_cast<int>(m.attachments.size()); }

// Rows of attachments the list shows.
int listRows(const modalRect& rect) { return std::max(rect.height - 8, 4); }

// The bounds check that opening, removing and the details view share. The pointer leads into the
// vector, so it must not be kept across a removal.
const protocol::Attachment* attachmentAt(const Model& m, int64_t index) {
  if (index < 0 || index >= attachmentCount(m)) return nullptr;
  return &m.attachments[static_cast<size_t>(index)];
}

// "code · 1.5KB", or "folder" in place of the size for a directory.
std::string sizeText(const protocol::Attachment& a) { return a.IsDirectory ? "folder" : formatBytes(a.SizeBytes); }

// The line fills `width` - 6 cells, the room inside the frame. For main.go with "code · 1.5KB" at
// width 66 the left part has 10 cells and the meta text 12, so the gap is 66 - 10 - 12 - 8 = 36,
// and with the two leading blanks the line comes to 60.
std::string listLine(const protocol::Attachment& a, int width) {
  const std::string meta = sanitizeLabelText(a.Category) + " · " + sizeText(a);
  const int metaWidth = text::stringWidth(meta);
  // Only the name gives way, so kind and size stay readable. A name cut to its limit still leaves
  // a gap of 2 cells, unless the minimum of 12 applies on a narrow frame.
  const std::string left = std::string(attachmentAppearance(a.Category).glyph) + "  " +
                           clip(sanitizeLabelText(a.Name), std::max(width - metaWidth - 13, 12));
  const int gap = std::max(width - text::stringWidth(left) - metaWidth - 8, 1);
  return "  " + left + std::string(static_cast<size_t>(gap), ' ') + meta;
}

// Each wrapped line of a value in its style, so a line break never leaves
// a style open.
void addWrapped(std::vector<std::string>& lines, const text::Style& style, std::string_view value, int width,
                int maxLines) {
  const std::string wrapped = wrapText(value, width, maxLines);
  // An empty value still takes one blank line, so the heading above it keeps a row beneath.
  if (wrapped.empty()) {
    lines.emplace_back();
    return;
  }
  for (std::string_view line : text::splitLines(wrapped)) lines.push_back(style.render(line));
}

// Eight lines are fixed: name, facts, three blanks and three headings. The path and the tools add
// up to `pathLines` each and the hint up to `hintLines`, so limits of 1 and 2 give at most 12
// lines, and 2 and 3 at most 15.
std::string detailBody(const protocol::Attachment& a, int width, int pathLines, int hintLines) {
  const attachmentLook look = attachmentAppearance(a.Category);
  const text::Style nameStyle = text::Style().bold(true).foreground(look.color);
  const text::Style chipStyle = text::Style().foreground(colorText).background(colorSelectionBackground);
  std::vector<std::string> lines;
  lines.push_back(nameStyle.render(clip(std::string(look.glyph) + "  " + sanitizeLabelText(a.Name), width)));
  const std::string facts = "   " + sizeText(a) + "   " + firstNonEmpty({a.MIMEType, "unknown format"});
  // The chip and the facts are styled apart but cut as one line, so a long media type is shortened
  // and does not wrap.
  lines.push_back(text::truncate(chipStyle.render(" " + sanitizeLabelText(a.Category) + " ") +
                                     mutedStyle.render(sanitizeLabelText(facts)),
                                 width));
  lines.emplace_back();
  lines.push_back(dimStyle.render("PATH"));
  addWrapped(lines, text::Style().foreground(colorMuted), a.Path, width, pathLines);
  lines.emplace_back();
  lines.push_back(dimStyle.render("RECOMMENDED HANDLING"));
  addWrapped(lines, text::Style().foreground(colorText), a.HandlingHint, width, hintLines);
  lines.emplace_back();
  lines.push_back(dimStyle.render("PREFERRED TOOLS"));
  std::string tools;
  for (const std::string& tool : a.PreferredTools) tools += (tools.empty() ? "" : "   ·   ") + tool;
  addWrapped(lines, mutedStyle, tools.empty() ? "No preferred tool" : tools, width, pathLines);
  return text::joinLines(lines);
}

}  // namespace

void openAttachmentDetail(Model& m, int64_t index, mode backMode) {
  // Checked before any field changes, so a bad index leaves the mode and the selection as they
  // were.
  if (!attachmentAt(m, index)) return;
  m.attachmentIndex = index;
  m.attachmentBackMode = backMode;
  m.mode = modeAttachment;
}

bool removeAttachmentAt(Model& m, int64_t index) {
  if (!attachmentAt(m, index)) return false;
  m.attachments.erase(m.attachments.begin() + index);
  const int64_t left = attachmentCount(m);
  // The index stays put and so falls on the entry that followed the removed one. After removing
  // the last of three, index 2 becomes min(2, 1) = 1; an empty list resets it to 0.
  m.attachmentIndex = left == 0 ? 0 : std::min(index, left - 1);
  m.status = "Attachment removed";
  resize(m);  // the composer loses an attachment row
  return true;
}

modalRect attachmentModalGeometryFor(int screenWidth, int screenHeight) {
  const modalRect rect = modalGeometryFor(screenWidth, screenHeight);
  // Each side is capped on its own and the result centred anew, as a smaller frame at the old
  // corner would sit off centre. On 200 × 60 that gives 88 × 22 at column 56, row 19.
  return centredModalRect(screenWidth, screenHeight, std::min(rect.width, 88), std::min(rect.height, 22));
}

void handleAttachmentsKey(Model& m, const term::KeyMsg& key) {
  const std::string& name = key.name;
  const int n = attachmentCount(m);
  if (name == "esc" || name == "q") {
    m.mode = modeMain;
  } else if (name == "k" || name == "up") {
    m.attachmentIndex = wrapIndex(static_cast<int>(m.attachmentIndex), -1, n);
  } else if (name == "j" || name == "down") {
    m.attachmentIndex = wrapIndex(static_cast<int>(m.attachmentIndex), +1, n);
  } else if (name == "enter") {
    openAttachmentDetail(m, m.attachmentIndex, modeAttachments);
  } else if (name == "d" || name == "delete" || name == "backspace") {
    removeAttachmentAt(m, m.attachmentIndex);
    if (m.attachments.empty()) m.mode = modeMain;
  }
}

void handleAttachmentKey(Model& m, const term::KeyMsg& key) {
  const std::string& name = key.name;
  if (name == "esc" || name == "q" || name == "enter") {
    m.mode = m.attachmentBackMode;
  } else if (name == "d" || name == "delete" || name == "backspace") {
    removeAttachmentAt(m, m.attachmentIndex);
    // Asked after the removal, so taking out the only attachment leads to the main screen and not
    // to an empty list.
    const bool backToList = m.attachmentBackMode == modeAttachments && !m.attachments.empty();
    m.mode = backToList ? modeAttachments : modeMain;
  }
}

void handleAttachmentsMouse(Model& m, const modalRect& rect, int row) {
  const int n = attachmentCount(m);
  const int rows = listRows(rect);
  if (row < 0 || row >= rows || n == 0) return;
  // The same window as in attachmentsModalView, from the same selection, count and row number; if
  // the two differed, a click would open another entry than the one under it.
  const int clicked = visibleWindow(static_cast<int>(m.attachmentIndex), n, rows).start + row;
  // A short list leaves rows free below it: with 3 attachments, row 3 is inside the body but has
  // no entry.
  if (clicked >= n) return;
  openAttachmentDetail(m, clicked, modeAttachments);
}

std::string attachmentsModalView(const Model& m) {
  const int width = static_cast<int>(m.width);
  const int height = static_cast<int>(m.height);
  const modalRect rect = modalGeometryFor(width, height);
  const int n = attachmentCount(m);
  const int selected = static_cast<int>(m.attachmentIndex);
  const listWindow window = visibleWindow(selected, n, listRows(rect));
  std::vector<std::string> lines;
  for (int i = window.start; i < window.end; ++i) {
    lines.push_back(selectedRow(listLine(m.attachments[static_cast<size_t>(i)], rect.width), rect.width - 6,
                                i == selected));
  }
  if (lines.empty()) lines.push_back(mutedStyle.render("No pending attachments."));
  const std::string footer = fmt::format("↑↓ choose   enter details   d delete   esc close{}{}/{}",
                                         std::string(25, ' '), safePosition(selected, n), n);
  return renderModal(width, height, rect, "Attachments", "Review everything that will be sent with the next message",
                     text::joinLines(lines), footer);
}

std::string attachmentModalView(const Model& m) {
  const int width = static_cast<int>(m.width);
  const int height = static_cast<int>(m.height);
  const modalRect rect = attachmentModalGeometryFor(width, height);
  const protocol::Attachment* a = attachmentAt(m, m.attachmentIndex);
  // The stored index can outlive its attachment when the list shrinks while the details are open,
  // so the panel then says so and does not read past the end.
  if (!a) {
    return renderModal(width, height, rect, "Attachment", "No pending attachment",
                       mutedStyle.render("This attachment is no longer available."), "esc close");
  }
  // A frame of 18 rows gets the short limits and one of 22 the longer ones, so path, hint and
  // tools grow only where there is height for them.
  const bool tall = rect.height >= 19;
  const std::string body = detailBody(*a, rect.width - 6, tall ? 2 : 1, tall ? 3 : 2);
  return renderModal(width, height, rect, "Attachment Details", "Structured metadata sent to Ozmira", body,
                     "d / delete remove   enter / esc back");
}

}  // namespace ozmira::tui
