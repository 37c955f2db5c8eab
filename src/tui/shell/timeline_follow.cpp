#include "tui/shell/timeline_follow.h"

#include <algorithm>

#include <fmt/format.h>

namespace ozmira::tui {

void recordTimelineArrival(Model& m, const std::string& chainID) {
  if (chainID.empty()) return;
  const bool inView = chainID == m.chainID;
  if (inView && m.followTail) {
    m.unread.erase(chainID);
    return;
  }
  int64_t& count = m.unread[chainID];
  count = std::min(count + 1, kUnreadLimit);
  if (inView) m.status = fmt::format("{} new update(s) · Ctrl+End to follow", count);
}

void syncTimelineFollowState(Model& m) {
  m.followTail = m.viewport.atBottom();
  if (m.followTail) m.unread.erase(m.chainID);
}

void scrollTimelineLines(Model& m, int64_t n) {
  if (!m.ready || n == 0) return;
  const int lines = static_cast<int>(std::clamp<int64_t>(n < 0 ? -n : n, 0, INT32_MAX));
  if (n < 0) {
    m.viewport.lineUp(lines);
  } else {
    m.viewport.lineDown(lines);
  }
  syncTimelineFollowState(m);
}

void scrollTimelinePage(Model& m, int direction) {
  if (!m.ready || direction == 0) return;
  if (direction < 0) {
    if (m.viewport.yOffset() > 0) m.viewport.lineUp(m.viewport.height());
  } else {
    m.viewport.pageDown();
  }
  syncTimelineFollowState(m);
}

void scrollTimelineTop(Model& m) {
  if (!m.ready) return;
  m.viewport.gotoTop();
  syncTimelineFollowState(m);
}

void followLatestTimeline(Model& m) {
  if (!m.ready) return;
  m.viewport.gotoBottom();
  m.followTail = true;
  m.unread.erase(m.chainID);
}

}  // namespace ozmira::tui
