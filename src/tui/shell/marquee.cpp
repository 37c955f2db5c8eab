/*
 * Finds the title of the chain in view for the sidebar and for the header, and tells whether each
 * is wider than its room. The sidebar functions share one lookup limited to the attached session,
 * so title and prefix are empty together when no chain is found. The header searches without
 * needing a session. Widths are in terminal cells, not bytes.
 */
#include "tui/shell/marquee.h"

#include <algorithm>

#include "text/width.h"
#include "tui/kit/layout.h"
#include "tui/shell/composer.h"
#include "tui/shell/header.h"
#include "tui/shell/sidebar.h"
#include "tui/state/conversations.h"

namespace ozmira::tui {
namespace {

// The chain in view among the attached session's chains.
const protocol::Chain* focusedSessionChain(const Model& m) {
  if (!m.session || m.chainID.empty()) return nullptr;
  return currentSessionChains(m).find(m.chainID);
}

}  // namespace

void resetSidebarMarquee(Model& m, const std::string& chainID) {
  // A repeated call for the same chain must leave the offset alone, or the title would never get
  // past its start.
  if (chainID == m.sidebarMarqueeKey) return;
  m.sidebarMarqueeKey = chainID;
  m.sidebarTitleOffset = 0;
}

std::string focusedSidebarTitle(const Model& m) {
  const protocol::Chain* chain = focusedSessionChain(m);
  return chain ? chainLabel(m, *chain) : std::string();
}

std::string focusedSidebarPrefix(const Model& m) {
  const protocol::Chain* chain = focusedSessionChain(m);
  if (!chain) return {};
  std::string prefix = "  ";
  // Depth 1 adds no indent; depth 3 adds two steps, giving six blanks before the glyph.
  for (int64_t level = 1; level < chain->Depth; ++level) prefix += "  ";
  const bool working = chainWorking(m, chain->ID);
  prefix += working ? std::string(spinnerGlyph(m)) : chainStatusMarker(working, *chain);
  return prefix + "  ";
}

std::string focusedHeaderTitle(const Model& m) {
  if (!m.chainID.empty()) {
    if (const protocol::Chain* chain = chainWithID(m, m.chainID)) return chainLabel(m, *chain);
  }
  return "new session";
}

bool sidebarTitleOverflows(const Model& m) {
  const std::string title = focusedSidebarTitle(m);
  if (title.empty()) return false;
  const mainGeometry g = mainGeometryFor(static_cast<int>(m.width), static_cast<int>(m.height),
                                         static_cast<int>(composerExtraRows(m)));
  if (g.sidebarWidth <= 0) return false;
  // In a 26-column sidebar a root's five-cell prefix leaves 21; an unread badge takes its own
  // width and one blank more.
  int room = g.sidebarWidth - text::stringWidth(focusedSidebarPrefix(m));
  if (const int64_t unread = unreadCount(m, m.chainID); unread > 0) {
    room -= text::stringWidth(unreadBadge(unread)) + 1;
  }
  // A deep indent can use up the room, so at least one cell is assumed.
  return text::stringWidth(title) > std::max(room, 1);
}

bool headerTitleOverflows(const Model& m) {
  const std::string title = focusedHeaderTitle(m);
  return !title.empty() && text::stringWidth(title) > headerTitleLimit(m);
}

}  // namespace ozmira::tui
