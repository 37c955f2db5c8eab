#pragma once

// The rendered timeline of one chain as the viewport reads it: the units'
// lines with one empty line between two units, the same text that
// renderTimelineStateMode joins. A document never changes; the next one
// shares every block of units that a change left alone, so a new node at
// the end costs its own unit, not a copy of the conversation.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tui/timeline/timeline.h"
#include "widgets/line_source.h"

namespace ozmira::tui {

class timelineDocument final : public widgets::LineSource {
 public:
  // One entry per node, in node order: its unit, or null for a node the
  // timeline does not show.
  using unitList = std::vector<std::shared_ptr<const timelineUnit>>;

  // The document of units; `previous` (may be null) was built from the
  // same units up to entry `unchangedBefore`, and its blocks there are
  // shared.
  static std::shared_ptr<const timelineDocument> build(const unitList& units,
                                                       const std::shared_ptr<const timelineDocument>& previous,
                                                       size_t unchangedBefore);

  // At least 1: a document without units is one empty line.
  size_t lineCount() const override;
  std::string_view line(size_t index) const override;
  // The expandable entries, their lines counted from the document's first.
  std::vector<timelineHit> hits() const;

 private:
  // The units of up to kBlockEntries consecutive entries, each unit drawn
  // after one empty line.
  struct block {
    std::vector<std::shared_ptr<const timelineUnit>> units;
    std::vector<size_t> starts;  // of each unit's empty line, within the block
    size_t lines = 0;
    bool hasHits = false;
  };
  static constexpr size_t kBlockEntries = 64;

  static std::shared_ptr<const block> makeBlock(const unitList& units, size_t from);

  std::vector<std::shared_ptr<const block>> blocks_;
  std::vector<size_t> blockStarts_;
  size_t lines_ = 0;  // every unit with its empty line
};

}  // namespace ozmira::tui
