#pragma once

// The rendered timeline of one chain as the viewport reads it: the units'
// lines with one empty line between two units, the same text that
// renderTimelineStateMode joins. A document never changes; the next one
// shares every block of units that a change left alone, so a new node at
// the end costs its own unit, not a copy of the conversation. A unit not
// rendered yet is counted as the lines it is estimated at, drawn empty;
// the render cache renders those in view before a document is shown.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/timeline/packed_lines.h"
#include "widgets/line_source.h"

namespace ozmira::tui {

class timelineDocument final : public widgets::LineSource {
 public:
  // One entry per unit, in order: its lines and hits (null for a unit
  // without lines, or one that waits to be rendered) and their count, or,
  // while it waits, a positive estimate of it. The count is held here, so
  // reading every unit's count touches no unit's lines. A joined unit goes
  // on from the unit before it, with no empty line between them: the
  // pieces of one message after its first.
  struct unit {
    std::shared_ptr<const packedTimelineLines> lines;
    uint32_t count = 0;
    bool joined = false;
  };
  using unitList = std::vector<unit>;

  // The document of units; `previous` (may be null) was built from the
  // same units up to entry `unchangedBefore` but for the entries in
  // `changedBefore`, and its blocks free of changes are shared.
  static std::shared_ptr<const timelineDocument> build(const unitList& units,
                                                       const std::shared_ptr<const timelineDocument>& previous,
                                                       size_t unchangedBefore,
                                                       const std::vector<size_t>& changedBefore = {});

  // At least 1: a document without units is one empty line.
  size_t lineCount() const override;
  std::string_view line(size_t index) const override;

  // The expandable entries, their lines counted from the document's first.
  std::vector<timelineHit> hits() const;
  // The first entry with this key, the first whose lines hold `line`, the
  // last entry; found without copying the others.
  std::optional<timelineHit> hitWithKey(std::string_view key) const;
  std::optional<timelineHit> hitAtLine(int64_t line) const;
  std::optional<timelineHit> lastHit() const;

  // The entries waiting to be rendered that are counted in lines [from,
  // from + count), in order.
  std::vector<size_t> pendingIn(size_t from, size_t count) const;
  bool anyPending() const { return pending_ > 0; }
  // The entry whose lines (or the empty line above them) hold `line`, and
  // where an entry's first line stands; for an entry without lines, where
  // the next one's would. Nothing for an empty document.
  std::optional<size_t> unitAtLine(size_t line) const;
  int64_t unitTop(size_t unit) const;

  // Its blocks, shared: whoever holds them frees the document's storage a
  // few blocks at a time, rather than all of it with the document.
  std::vector<std::shared_ptr<const void>> sharedBlocks() const { return {blocks_.begin(), blocks_.end()}; }

 private:
  // The units among kBlockEntries consecutive entries that have lines or
  // wait to be rendered, each unit but a joined one drawn after one empty
  // line; block k holds entries from k * kBlockEntries.
  struct block {
    std::vector<std::shared_ptr<const packedTimelineLines>> units;  // null while waiting
    std::vector<uint32_t> starts;  // of each unit's empty line (its first, when joined), within the block
    std::vector<uint8_t> gaps;     // of each unit: 1 for the empty line, 0 when joined
    std::vector<uint32_t> entries;  // of each unit
    size_t lines = 0;
    size_t pending = 0;
    bool hasHits = false;
  };
  static constexpr size_t kBlockEntries = 64;

  static std::shared_ptr<const block> makeBlock(const unitList& units, size_t from);
  // The hit of unit u of block b with its lines counted from the document's
  // first line.
  timelineHit placed(size_t b, size_t u, const timelineHit& hit) const;
  // Where line `at` of all units' lines (empty ones included) stands: its
  // block, its unit and its offset from the unit's empty line.
  struct position {
    size_t block = 0;
    size_t unit = 0;
    size_t offset = 0;
  };
  position locate(size_t at) const;

  std::vector<std::shared_ptr<const block>> blocks_;
  std::vector<size_t> blockStarts_;
  size_t lines_ = 0;  // every unit with its empty line
  size_t pending_ = 0;
};

// The timeline's click targets as the shell keeps them: a document's hits,
// shifted down by the lines the shell puts above it.
class timelineHitList {
 public:
  timelineHitList() = default;
  timelineHitList(std::shared_ptr<const timelineDocument> document, int64_t shift)
      : document_(std::move(document)), shift_(shift) {}

  bool empty() const { return !lastHit(); }
  std::vector<timelineHit> all() const;
  std::optional<timelineHit> withKey(std::string_view key) const;
  std::optional<timelineHit> atLine(int64_t line) const;
  std::optional<timelineHit> lastHit() const;

  // The document, and the lines above it.
  const std::shared_ptr<const timelineDocument>& document() const { return document_; }
  int64_t shift() const { return shift_; }

 private:
  std::optional<timelineHit> shifted(std::optional<timelineHit> hit) const;

  std::shared_ptr<const timelineDocument> document_;
  int64_t shift_ = 0;
};

}  // namespace ozmira::tui
