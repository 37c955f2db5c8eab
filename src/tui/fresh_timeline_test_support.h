#pragma once

// The timeline a client draws when it renders a chain from nothing: what a
// client that got there step by step must show once it has settled.

#include <chrono>
#include <memory>
#include <string>

#include "term/msg.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui::testing_timeline {

// The viewport of a fresh client of `m`'s size showing `m`'s chain, nodes,
// view and following, rendered whole and scrolled to `m`'s offset.
inline std::string freshTimelineView(const Model& m, const std::shared_ptr<client::Transport>& transport) {
  Model fresh = testing_model::newModel(transport);
  fresh.Update(term::WindowSizeMsg{static_cast<int>(m.width), static_cast<int>(m.height)});
  fresh.chainID = m.chainID;
  fresh.historyComplete = m.historyComplete;
  fresh.nodes = m.nodes;
  fresh.followTail = m.followTail;
  fresh.timelineView = m.timelineView;
  refreshViewport(fresh);
  while (fresh.timelineCache.pending()) renderTimelineSlice(fresh, std::chrono::steady_clock::time_point::max());
  fresh.viewport.setYOffset(m.viewport.yOffset());
  return fresh.viewport.view();
}

}  // namespace ozmira::tui::testing_timeline
