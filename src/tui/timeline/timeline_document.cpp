/*
 * Turns a list of rendered units into an immutable document and answers line and hit lookups on it
 * through two levels of running totals: where each block starts, and where each unit starts within
 * its block. Internally a line number also counts the empty line above the first unit, which is
 * never drawn, so drawn line n is internal line n + 1. Line lookups go through locate, while hit
 * searches walk the blocks and skip those without hits. timelineHitList puts a constant shift on
 * top of the same lookups.
 */
#include "tui/timeline/timeline_document.h"

#include <algorithm>

namespace ozmira::tui {

// Copies the pointers of the kept blocks, remakes those holding a changed entry and all from the
// first block not kept, then adds up the totals afresh, since a remade block can move every later
// one. With unchangedBefore 130, 130 / 64 keeps two blocks, and entries 128 and 129 are packed
// again with the rest.
std::shared_ptr<const timelineDocument> timelineDocument::build(const unitList& units,
                                                                const std::shared_ptr<const timelineDocument>& previous,
                                                                size_t unchangedBefore,
                                                                const std::vector<size_t>& changedBefore) {
  auto doc = std::make_shared<timelineDocument>();
  // Only whole blocks before the change are shared; a partial block always
  // ends the previous document, at or after the change.
  const size_t kept = previous ? std::min(unchangedBefore / kBlockEntries, previous->blocks_.size()) : 0;
  doc->blocks_.reserve((units.size() + kBlockEntries - 1) / kBlockEntries);
  if (kept > 0) doc->blocks_.assign(previous->blocks_.begin(), previous->blocks_.begin() + static_cast<std::ptrdiff_t>(kept));
  for (size_t at : changedBefore) {
    if (at / kBlockEntries < kept) doc->blocks_[at / kBlockEntries] = makeBlock(units, at / kBlockEntries * kBlockEntries);
  }
  for (size_t from = kept * kBlockEntries; from < units.size(); from += kBlockEntries) {
    doc->blocks_.push_back(makeBlock(units, from));
  }
  doc->blockStarts_.reserve(doc->blocks_.size());
  for (const auto& b : doc->blocks_) {
    doc->blockStarts_.push_back(doc->lines_);
    doc->lines_ += b->lines;
    doc->pending_ += b->pending;
  }
  return doc;
}

// Entries with a count of 0 leave no trace, so a unit's place in the block can differ from its
// entry index; `entries` maps it back. Counts 3, 0 and 2, the last joined, give starts 0 and 4,
// entries 0 and 2, and 6 lines.
std::shared_ptr<const timelineDocument::block> timelineDocument::makeBlock(const unitList& units, size_t from) {
  auto b = std::make_shared<block>();
  const size_t to = std::min(from + kBlockEntries, units.size());
  b->units.reserve(to - from);
  b->starts.reserve(to - from);
  b->gaps.reserve(to - from);
  b->entries.reserve(to - from);
  for (size_t i = from; i < to; ++i) {
    const size_t count = units[i].count;
    if (count == 0) continue;
    const uint8_t gap = units[i].joined ? 0 : 1;
    b->units.push_back(units[i].lines);
    b->starts.push_back(static_cast<uint32_t>(b->lines));
    b->gaps.push_back(gap);
    b->entries.push_back(static_cast<uint32_t>(i));
    b->lines += gap + count;
    // Null lines with a positive count mark a unit that still waits.
    if (!units[i].lines) ++b->pending;
    b->hasHits = b->hasHits || (units[i].lines && !units[i].lines->hits.empty());
  }
  return b;
}

size_t timelineDocument::lineCount() const { return lines_ == 0 ? 1 : lines_ - 1; }

std::string_view timelineDocument::line(size_t index) const {
  if (lines_ == 0) return {};
  // The first unit's empty line is not drawn.
  const position p = locate(index + 1);
  const auto& lines = blocks_[p.block]->units[p.unit];
  const uint8_t gap = blocks_[p.block]->gaps[p.unit];
  if (p.offset < gap || !lines) return {};
  return lines->lines[p.offset - gap];
}

timelineDocument::position timelineDocument::locate(size_t at) const {
  const size_t b = static_cast<size_t>(std::upper_bound(blockStarts_.begin(), blockStarts_.end(), at) -
                                       blockStarts_.begin()) - 1;
  const block& in = *blocks_[b];
  const size_t within = at - blockStarts_[b];
  const size_t u = static_cast<size_t>(std::upper_bound(in.starts.begin(), in.starts.end(), within) -
                                       in.starts.begin()) - 1;
  return {b, u, within - in.starts[u]};
}

timelineHit timelineDocument::placed(size_t b, size_t u, const timelineHit& hit) const {
  // The unit's first line is the one after its empty line, and the
  // document's first empty line is not drawn.
  const auto first = static_cast<int64_t>(blockStarts_[b] + blocks_[b]->starts[u] + blocks_[b]->gaps[u]) - 1;
  return {hit.Key, hit.StartLine + first, hit.EndLine + first};
}

std::vector<timelineHit> timelineDocument::hits() const {
  std::vector<timelineHit> out;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    if (!blocks_[b]->hasHits) continue;
    for (size_t u = 0; u < blocks_[b]->units.size(); ++u) {
      if (!blocks_[b]->units[u]) continue;
      for (const auto& hit : blocks_[b]->units[u]->hits) out.push_back(placed(b, u, hit));
    }
  }
  return out;
}

// Waiting units have no hits to search, so a key can be missing until its unit is rendered.
std::optional<timelineHit> timelineDocument::hitWithKey(std::string_view key) const {
  for (size_t b = 0; b < blocks_.size(); ++b) {
    if (!blocks_[b]->hasHits) continue;
    for (size_t u = 0; u < blocks_[b]->units.size(); ++u) {
      if (!blocks_[b]->units[u]) continue;
      for (const auto& hit : blocks_[b]->units[u]->hits) {
        if (hit.Key == key) return placed(b, u, hit);
      }
    }
  }
  return std::nullopt;
}

std::optional<timelineHit> timelineDocument::hitAtLine(int64_t line) const {
  if (line < 0 || lines_ == 0) return std::nullopt;
  // Hits lie within their unit's lines: only the unit holding the line can
  // have one there.
  const size_t at = static_cast<size_t>(line) + 1;
  // locate has no bounds check of its own.
  if (at >= lines_) return std::nullopt;
  const position p = locate(at);
  if (!blocks_[p.block]->units[p.unit]) return std::nullopt;
  for (const auto& hit : blocks_[p.block]->units[p.unit]->hits) {
    const timelineHit h = placed(p.block, p.unit, hit);
    if (h.StartLine <= line && h.EndLine >= line) return h;
  }
  return std::nullopt;
}

std::optional<timelineHit> timelineDocument::lastHit() const {
  for (size_t b = blocks_.size(); b-- > 0;) {
    if (!blocks_[b]->hasHits) continue;
    for (size_t u = blocks_[b]->units.size(); u-- > 0;) {
      if (!blocks_[b]->units[u]) continue;
      const auto& hits = blocks_[b]->units[u]->hits;
      if (!hits.empty()) return placed(b, u, hits.back());
    }
  }
  return std::nullopt;
}

std::vector<size_t> timelineDocument::pendingIn(size_t from, size_t count) const {
  std::vector<size_t> out;
  if (pending_ == 0 || count == 0 || from + 1 >= lines_) return out;
  const size_t end = std::min(from + 1 + count, lines_);
  position p = locate(from + 1);
  // Starts from the beginning of the unit holding the first line, so a waiting unit cut by the
  // window's top is included.
  for (size_t at = blockStarts_[p.block] + blocks_[p.block]->starts[p.unit]; at < end;) {
    const block& in = *blocks_[p.block];
    if (!in.units[p.unit]) out.push_back(in.entries[p.unit]);
    // A unit's length is the distance to the next start, or to the block's end for its last unit.
    at += (p.unit + 1 < in.starts.size() ? in.starts[p.unit + 1] : in.lines) - in.starts[p.unit];
    if (++p.unit == in.units.size()) {
      p.unit = 0;
      // Blocks without units hold no lines: skip them.
      do {
        ++p.block;
      } while (p.block < blocks_.size() && blocks_[p.block]->units.empty());
      if (p.block == blocks_.size()) break;
    }
  }
  return out;
}

std::optional<size_t> timelineDocument::unitAtLine(size_t line) const {
  if (lines_ == 0) return std::nullopt;
  // Lines past the end are taken as the last line, giving the last unit.
  const position p = locate(std::min(line + 1, lines_ - 1));
  return blocks_[p.block]->entries[p.unit];
}

int64_t timelineDocument::unitTop(size_t unit) const {
  const size_t b = unit / kBlockEntries;
  if (b >= blocks_.size()) return static_cast<int64_t>(lines_);
  const block& in = *blocks_[b];
  const size_t u = static_cast<size_t>(std::lower_bound(in.entries.begin(), in.entries.end(), unit) - in.entries.begin());
  // No later unit in this block has lines: the next would begin after one more empty line, which
  // cancels the undrawn first one.
  if (u == in.starts.size()) return static_cast<int64_t>(blockStarts_[b] + in.lines);
  return static_cast<int64_t>(blockStarts_[b] + in.starts[u] + in.gaps[u]) - 1;
}

std::vector<timelineHit> timelineHitList::all() const {
  std::vector<timelineHit> out = document_ ? document_->hits() : std::vector<timelineHit>{};
  for (auto& hit : out) hit = *shifted(hit);
  return out;
}

std::optional<timelineHit> timelineHitList::withKey(std::string_view key) const {
  return document_ ? shifted(document_->hitWithKey(key)) : std::nullopt;
}

std::optional<timelineHit> timelineHitList::atLine(int64_t line) const {
  // The shift comes off before the lookup and goes back onto the result; a line above the document
  // turns negative and finds nothing.
  return document_ ? shifted(document_->hitAtLine(line - shift_)) : std::nullopt;
}

std::optional<timelineHit> timelineHitList::lastHit() const {
  return document_ ? shifted(document_->lastHit()) : std::nullopt;
}

std::optional<timelineHit> timelineHitList::shifted(std::optional<timelineHit> hit) const {
  if (hit) {
    hit->StartLine += shift_;
    hit->EndLine += shift_;
  }
  return hit;
}

}  // namespace ozmira::tui
