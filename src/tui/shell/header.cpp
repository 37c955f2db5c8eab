/*
 * Draws the header's two lines and holds the unread and working lookups that the footer shares.
 * headerView draws the directory and state parts from the same pieces that titleRoom measures, and
 * the title gets the cells that remain. The blanks between the parts are written out in both
 * functions, so a change to the spacing in one must be repeated in the other, or the title no
 * longer fits its room.
 */
#include "tui/shell/header.h"

#include <algorithm>
#include <vector>

#include "text/repeat.h"
#include "text/style.h"
#include "text/width.h"
#include "tui/kit/display_text.h"
#include "tui/kit/labels.h"
#include "tui/kit/palette.h"
#include "tui/kit/scroll_clip.h"
#include "tui/kit/text_fit.h"
#include "tui/state/conversations.h"

namespace ozmira::tui {
namespace {

// A run of text and the style it is drawn in; the plain texts are what the
// title's room is measured against.
struct piece {
  std::string text;
  text::Style style;
};

std::string plain(const std::vector<piece>& pieces) {
  std::string out;
  for (const piece& p : pieces) out += p.text;
  return out;
}

std::string styled(const std::vector<piece>& pieces) {
  std::string out;
  for (const piece& p : pieces) out += p.style.render(p.text);
  return out;
}

// Trailing slashes are dropped first, so "/srv/app//" gives "app". A lone "/" is kept as it is,
// and a path without a slash is returned whole.
std::string lastPathElement(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  if (slash != std::string_view::npos && path.size() > 1) path.remove_prefix(slash + 1);
  return sanitizeLabelText(path);
}

std::vector<piece> leftPieces(const Model& m) {
  return {{"◆ ozmira code", accentStyle}, {"  " + lastPathElement(m.cwd) + "  ›  ", mutedStyle}};
}

// The order of the tests is the ranking: disconnected, working, unread, busy, idle. Only the
// working state shows the unread badge beside it; elsewhere the higher state hides the lower one.
std::vector<piece> statePieces(const Model& m) {
  const int64_t unread = unreadCount(m, m.chainID);
  const bool unseen = unread > 0 && !m.followTail;
  const text::Style blue = text::Style().foreground(colorBlue);
  if (m.disconnected) return {{"○ disconnected", text::Style().foreground(colorRed)}};
  if (chainWorking(m, m.chainID)) {
    std::vector<piece> out{{std::string(spinnerGlyph(m)) + " working", text::Style().foreground(colorOrange)}};
    if (unseen) {
      out.push_back({" · ", dimStyle});
      out.push_back({unreadBadge(unread), blue});
    }
    return out;
  }
  if (unseen) return {{unreadBadge(unread) + " new", blue}};
  if (m.busy) return {{std::string(spinnerGlyph(m)) + " updating", text::Style().foreground(colorMuted)}};
  return {{"○ idle", dimStyle}};
}

std::string chipLabel(const Model& m) {
  if (!m.current) return "Choose models";
  return "Thinking  ›  " + providerNameForModel(*m.current) + "  ›  " + modelName(*m.current);
}

// The label is capped at 48 cells so that a long model name cannot take all of the title's room;
// the symbol and its two blanks come on top.
std::string chipText(const Model& m) { return "⌘  " + clip(chipLabel(m), 48); }

std::string headerTitle(const Model& m) {
  // This default stays when no chain is focused and also when the focused id is not found in the
  // model.
  std::string title = "new session";
  if (!m.chainID.empty()) {
    if (const protocol::Chain* chain = chainWithID(m, m.chainID)) title = chainLabel(m, *chain);
  }
  return m.session ? title : "preview · " + title;
}

// headerTitleLimit with the chip's text already made.
int titleRoom(const Model& m, const std::string& chip) {
  // The 2 stands for the blanks headerView puts between state and chip. With a left part of 26
  // cells, a state of 6 and a chip of 16, a width of 100 leaves 100 - 26 - 24 - 2 = 48.
  const int right = text::stringWidth(plain(statePieces(m))) + 2 + text::stringWidth(chip);
  const int left = text::stringWidth(plain(leftPieces(m)));
  // The two cells are the chip's padding blanks.
  return std::max(static_cast<int>(m.width) - left - right - 2, 8);
}

// joinEdges keeps a blank between the parts, so a title that fills its room
// exactly would lose its end to "..."; parts that fit the line side by side
// are joined as they are.
std::string headerLine(const std::string& left, const std::string& right, int width) {
  const int rightWidth = text::stringWidth(right);
  // A right part wider than half the line goes to joinEdges even if both parts would fit.
  if (text::stringWidth(left) + rightWidth <= width && rightWidth <= std::max(width / 2, 1)) {
    return padRight(left, width - rightWidth) + right;
  }
  return joinEdges(left, right, width);
}

}  // namespace

std::string unreadBadge(int64_t count) {
  if (count <= 0) return {};
  // The badge stops growing here, so it takes at most four cells.
  if (count >= 100) return "↓99+";
  return "↓" + std::to_string(count);
}

int64_t unreadCount(const Model& m, const std::string& chainID) {
  const auto it = m.unread.find(chainID);
  return it == m.unread.end() ? 0 : it->second;
}

bool chainWorking(const Model& m, const std::string& chainID) {
  if (chainID.empty()) return false;
  const auto it = m.working.find(chainID);
  return it != m.working.end() && it->second;
}

// Uses the same chip text and the same sum as headerView, so a caller that tests for overflow
// agrees with what is drawn.
int headerTitleLimit(const Model& m) { return titleRoom(m, chipText(m)); }

std::string headerView(const Model& m, const mainGeometry&) {
  const int width = static_cast<int>(m.width);
  const text::Style chipStyle = text::Style().foreground(colorText).background(colorSelectionBackground);
  const std::string chip = chipText(m);
  // The title is clipped before it is styled, so the offset counts visible text and no escape
  // sequence can be cut in two.
  const std::string title = scrollClip(headerTitle(m), titleRoom(m, chip), static_cast<int>(m.sidebarTitleOffset));
  const std::string left = styled(leftPieces(m)) + textStyle.render(title);
  const std::string right = styled(statePieces(m)) + "  " + chipStyle.render(" " + chip + " ");
  return headerLine(left, right, width) + "\n" + dimStyle.render(text::repeat("─", std::max(width, 1)));
}

}  // namespace ozmira::tui
