#pragma once

// The timeline of the chain in view, rendered again after every change but
// without redoing what the change did not touch: each node's unit is kept by
// the node's stamp (a fresh one whenever the node changes), the width and
// the view mode, and the document shares its untouched blocks with the one
// before.

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/records.h"
#include "tui/timeline/timeline_document.h"
#include "tui/timeline/view_mode.h"

namespace ozmira::tui {

class timelineRenderCache {
 public:
  // The document of nodes, one stamp per node; the same text as
  // renderTimelineStateMode gives for them.
  std::shared_ptr<const timelineDocument> render(const std::vector<protocol::Node>& nodes,
                                                 const std::vector<uint64_t>& stamps, int width,
                                                 timelineViewMode view);

 private:
  int width_ = 0;
  timelineViewMode view_ = timelineViewFull;
  std::vector<uint64_t> stamps_;
  timelineDocument::unitList units_;
  std::shared_ptr<const timelineDocument> document_;
};

}  // namespace ozmira::tui
