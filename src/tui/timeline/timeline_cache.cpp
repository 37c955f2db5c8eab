#include "tui/timeline/timeline_cache.h"

#include <algorithm>
#include <unordered_map>

namespace ozmira::tui {

std::shared_ptr<const timelineDocument> timelineRenderCache::render(const std::vector<protocol::Node>& nodes,
                                                                    const std::vector<uint64_t>& stamps, int width,
                                                                    timelineViewMode view) {
  if (width != width_ || view != view_) {
    stamps_.clear();
    units_.clear();
    document_.reset();
    width_ = width;
    view_ = view;
  }
  const size_t same =
      static_cast<size_t>(std::mismatch(stamps_.begin(), stamps_.end(), stamps.begin(), stamps.end()).first -
                          stamps_.begin());
  if (document_ && same == stamps_.size() && same == stamps.size()) return document_;

  // Nodes after the change may only have moved (older ones put in before
  // them): their units are kept.
  std::unordered_map<uint64_t, std::shared_ptr<const timelineUnit>> moved;
  for (size_t i = same; i < stamps_.size(); ++i) moved.emplace(stamps_[i], std::move(units_[i]));
  stamps_.resize(same);
  units_.resize(same);
  for (size_t i = same; i < nodes.size(); ++i) {
    if (auto it = moved.find(stamps[i]); it != moved.end()) {
      units_.push_back(it->second);
    } else if (auto unit = renderTimelineUnit(nodes[i], width, view)) {
      units_.push_back(std::make_shared<const timelineUnit>(std::move(*unit)));
    } else {
      units_.push_back(nullptr);
    }
    stamps_.push_back(stamps[i]);
  }
  document_ = timelineDocument::build(units_, document_, same);
  return document_;
}

}  // namespace ozmira::tui
