/*
 * Expands and folds timeline entries by key and swaps the full and compact view. Each change is
 * written to the Model first and refreshViewport then renders from it, which also replaces
 * timelineHits; row and focus lookups end in toggleTimelineTool.
 */
#include "tui/shell/timeline_tools.h"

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

bool timelineToolKeyVisible(const Model& m, const std::string& key) { return m.timelineHits.withKey(key).has_value(); }

bool toggleTimelineTool(Model& m, const std::string& key) {
  if (key.empty() || !timelineToolKeyVisible(m, key)) return false;
  // A key seen for the first time is inserted as false, so its first toggle expands it.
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
  // Looked up again because the refresh rebuilt the hits. With top 10 and height 5, rows 10 to 14
  // show; an entry on 13 to 16 ends below them, so the offset becomes 13.
  if (const auto hit = m.timelineHits.withKey(key)) {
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
  if (key.empty() || !timelineToolKeyVisible(m, key)) {
    if (const auto last = m.timelineHits.lastHit()) key = last->Key;
  }
  return toggleTimelineTool(m, key);
}

bool toggleTimelineToolAtRow(Model& m, int64_t line) {
  const auto hit = m.timelineHits.atLine(line);
  return hit && toggleTimelineTool(m, hit->Key);
}

}  // namespace ozmira::tui
