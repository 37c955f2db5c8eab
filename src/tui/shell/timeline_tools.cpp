#include "tui/shell/timeline_tools.h"

#include <algorithm>

#include "tui/shell/timeline_viewport.h"

namespace ozmira::tui {

void toggleTimelineViewMode(Model& m) {
  const bool toCompact = m.timelineView != timelineViewCompact;
  m.timelineView = toCompact ? timelineViewCompact : timelineViewFull;
  m.toolFocusKey.clear();
  m.status = toCompact ? "Timeline · compact conversation (Ctrl+T for full tool trace)"
                       : "Timeline · full tool trace (Ctrl+T for compact)";
  refreshViewport(m);
}

bool timelineToolKeyVisible(const Model& m, const std::string& key) {
  return std::any_of(m.timelineHits.begin(), m.timelineHits.end(), [&](const timelineHit& h) { return h.Key == key; });
}

bool toggleTimelineTool(Model& m, const std::string& key) {
  if (key.empty() || !timelineToolKeyVisible(m, key)) return false;
  bool& expanded = m.toolExpanded[key];
  expanded = !expanded;
  const bool nowExpanded = expanded;
  m.toolFocusKey = key;
  // An expanded entry keeps the view where it is.
  if (nowExpanded) m.followTail = false;
  refreshViewport(m);
  if (!nowExpanded) {
    m.status = "Tool details collapsed";
    return true;
  }
  const auto hit = std::find_if(m.timelineHits.begin(), m.timelineHits.end(),
                                [&](const timelineHit& h) { return h.Key == key; });
  if (hit != m.timelineHits.end()) {
    const int64_t top = m.viewport.yOffset();
    if (hit->StartLine < top || hit->EndLine > top + m.viewport.height() - 1) {
      m.viewport.setYOffset(static_cast<int>(hit->StartLine));
    }
  }
  m.status = "Tool details expanded · Ctrl+O collapses";
  return true;
}

bool toggleFocusedTimelineTool(Model& m) {
  std::string key = m.toolFocusKey;
  if ((key.empty() || !timelineToolKeyVisible(m, key)) && !m.timelineHits.empty()) key = m.timelineHits.back().Key;
  return toggleTimelineTool(m, key);
}

bool toggleTimelineToolAtRow(Model& m, int64_t line) {
  const auto hit = std::find_if(m.timelineHits.begin(), m.timelineHits.end(),
                                [&](const timelineHit& h) { return h.StartLine <= line && h.EndLine >= line; });
  return hit != m.timelineHits.end() && toggleTimelineTool(m, hit->Key);
}

}  // namespace ozmira::tui
