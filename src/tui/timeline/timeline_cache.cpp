#include "tui/timeline/timeline_cache.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <unordered_map>

#include "base/allocator.h"
#include "text/byte_count.h"
#include "tui/kit/display_text.h"
#include "tui/kit/node_text.h"
#include "tui/timeline/timeline.h"
#include "tui/timeline/timeline_entries.h"

namespace ozmira::tui {
namespace {

// Signature tags of the unit kinds.
constexpr uint64_t kMessage = 1, kThoughts = 2, kTools = 3;

// Up to this many units to render are rendered at once, wherever they are.
constexpr size_t kEagerUnits = 64;
// Units drawn for another width or view freed between two looks at the
// clock.
constexpr size_t kReleasedPerStep = 64;

// The keys whose value differs between two expansion maps (absent is
// false).
void changedExpansion(const std::map<std::string, bool>& a, const std::map<std::string, bool>& b,
                      std::vector<std::string>& out) {
  auto ia = a.begin(), ib = b.begin();
  while (ia != a.end() || ib != b.end()) {
    if (ib == b.end() || (ia != a.end() && ia->first < ib->first)) {
      if (ia->second) out.push_back(ia->first);
      ++ia;
    } else if (ia == a.end() || ib->first < ia->first) {
      if (ib->second) out.push_back(ib->first);
      ++ib;
    } else {
      if (ia->second != ib->second) out.push_back(ia->first);
      ++ia, ++ib;
    }
  }
}

// Whether a text may make pieces: enough lines for two of them, or enough
// bytes, which one long line may hold. Its line breaks (LF or CR) are
// counted once and only as far as needed: a message can be megabytes.
bool worthCutting(std::string_view text, size_t linesPerPiece) {
  if (text.size() >= 2 * markdownPieces::kBytesPerPiece) return true;
  const size_t enough = 2 * linesPerPiece;
  size_t wanted = enough;
  return enough == 0 || text::nthByteOf(text, 0, text.size(), '\n', '\r', wanted) != std::string_view::npos;
}

// The pieces of a message long enough to be cut, else null.
std::shared_ptr<const markdownPieces> piecesOf(const protocol::Node& node, const timelineNodeFacts& facts,
                                               size_t linesPerPiece) {
  const bool regular = facts.type == timelineNodeFacts::perception || facts.type == timelineNodeFacts::transmission ||
                       facts.type == timelineNodeFacts::other;
  if (!regular || facts.blank) return nullptr;
  // Sanitising makes line breaks of LF and CR only: a text with too few of
  // them is told short without being copied.
  std::string built;
  const std::string_view raw = rawNodeText(node, built);
  if (!worthCutting(raw, linesPerPiece)) return nullptr;
  // A regular node's text is never folded: its timeline text is the
  // sanitised one, which is most often the node's own text, cut where the
  // node holds it rather than copied.
  std::shared_ptr<const markdownPieces> pieces;
  if (raw.data() != built.data()) pieces = markdownPieces::cutShared(node.Content, raw, linesPerPiece);
  if (!pieces) {
    std::string text = sanitizeDisplayText(raw);
    if (!worthCutting(text, linesPerPiece)) return nullptr;
    pieces = markdownPieces::cutSanitized(std::move(text), linesPerPiece);
  }
  return pieces->size() > 1 ? pieces : nullptr;
}

uint64_t hashOf(std::span<const uint64_t> signature) {
  uint64_t h = 1469598103934665603ull;
  for (uint64_t v : signature) h = (h ^ v) * 1099511628211ull;
  return h;
}

}  // namespace

bool timelineRenderCache::refreshFacts(const std::vector<protocol::Node>& nodes, const std::vector<uint64_t>& stamps) {
  // Ids interned for nodes no longer held pile up when chains change:
  // start again once they outnumber the nodes. The plan and the running
  // answer were made of the facts dropped here, even when no node follows.
  if (static_cast<size_t>(interner_.size()) > 2 * nodes.size() + 1024) {
    interner_.clear();
    stamps_.clear();
    facts_.clear();
    pieces_.clear();
    planStale_ = runningStale_ = true;
    planExtends_ = false;
  }
  // Most often the stamps held are all still there, and memcmp tells so
  // fastest.
  size_t same = std::min(stamps_.size(), stamps.size());
  if (same > 0 && std::memcmp(stamps_.data(), stamps.data(), same * sizeof(uint64_t)) != 0) {
    same = static_cast<size_t>(std::mismatch(stamps_.begin(), stamps_.end(), stamps.begin(), stamps.end()).first -
                               stamps_.begin());
  }
  if (same == stamps_.size() && same == stamps.size()) return false;
  planStale_ = runningStale_ = true;
  if (same < stamps_.size()) planExtends_ = false;
  // Nodes after the change may only have moved (older ones put in before
  // them): their facts are kept.
  std::unordered_map<uint64_t, timelineNodeFacts> moved;
  decltype(pieces_) movedPieces;
  for (size_t i = same; i < stamps_.size(); ++i) {
    moved.emplace(stamps_[i], facts_[i]);
    if (auto cut = pieces_.extract(stamps_[i])) movedPieces.insert(std::move(cut));
  }
  stamps_.resize(same);
  facts_.resize(same);
  for (size_t i = same; i < nodes.size(); ++i) {
    if (auto it = moved.find(stamps[i]); it != moved.end()) {
      facts_.push_back(it->second);
      if (auto cut = movedPieces.extract(stamps[i])) pieces_.insert(std::move(cut));
    } else {
      timelineNodeFacts f = timelineFactsOf(nodes[i], interner_);
      auto pieces = piecesOf(nodes[i], f, linesPerPiece_);
      if (pieces) {
        f.pieces = static_cast<int32_t>(pieces->size());
        pieces_.emplace(stamps[i], std::move(pieces));
      }
      facts_.push_back(f);
    }
    stamps_.push_back(stamps[i]);
  }
  return true;
}

const markdownPieces* timelineRenderCache::piecesOfNode(int32_t node) const {
  if (node < 0 || facts_[static_cast<size_t>(node)].pieces <= 1) return nullptr;
  const auto it = pieces_.find(stamps_[static_cast<size_t>(node)]);
  return it == pieces_.end() ? nullptr : it->second.get();
}

bool timelineRenderCache::hasRunningTool(const std::vector<protocol::Node>& nodes,
                                         const std::vector<uint64_t>& stamps) {
  refreshFacts(nodes, stamps);
  if (runningStale_) {
    runningAnswer_ = factsHaveRunningTool(facts_, interner_.size(), scratch_);
    runningStale_ = false;
  }
  return runningAnswer_;
}

void timelineRenderCache::signatureOf(const timelineUnitPlan::unit& unit, std::vector<uint64_t>& out) const {
  out.clear();
  auto stamp = [&](int32_t at) { return at < 0 ? 0 : stamps_[static_cast<size_t>(at)]; };
  if (unit.node >= 0) {
    out.push_back(kMessage);
    out.push_back(stamp(unit.node));
    out.push_back(static_cast<uint64_t>(unit.piece));
    return;
  }
  if (unit.thoughtEnd > unit.thoughtBegin) {
    out.push_back(kThoughts);
    for (int32_t i = unit.thoughtBegin; i < unit.thoughtEnd; ++i) out.push_back(stamp(plan_.thoughts[static_cast<size_t>(i)]));
    return;
  }
  out.push_back(kTools);
  out.push_back(static_cast<uint64_t>(unit.toolEnd - unit.toolBegin));
  for (int32_t i = unit.toolBegin; i < unit.toolEnd; ++i) {
    const auto& t = plan_.tools[static_cast<size_t>(i)];
    out.push_back(stamp(t.call));
    out.push_back(stamp(t.result));
  }
  for (int32_t i = unit.systemBegin; i < unit.systemEnd; ++i) out.push_back(stamp(plan_.systems[static_cast<size_t>(i)]));
}

bool timelineRenderCache::blocked(size_t i) const {
  const timelineUnitPlan::unit& unit = plan_.units[i];
  const markdownPieces* pieces = piecesOfNode(unit.node);
  return pieces != nullptr && !regularTimelinePieceReady(width_, *pieces, static_cast<size_t>(unit.piece));
}

bool timelineRenderCache::unitRunning(const timelineUnitPlan::unit& unit) const {
  for (int32_t i = unit.toolBegin; i < unit.toolEnd; ++i) {
    if (plan_.tools[static_cast<size_t>(i)].result < 0) return true;
  }
  return false;
}

bool timelineRenderCache::current(const entry& e) const {
  if (e.running && glyphChanged_) return false;
  if (changedKeys_.empty()) return true;
  for (const auto& hit : e.lines.hits) {
    if (std::find(changedKeys_.begin(), changedKeys_.end(), hit.Key) != changedKeys_.end()) return false;
  }
  return true;
}

std::shared_ptr<const timelineRenderCache::entry> timelineRenderCache::renderEntry(
    const timelineUnitPlan::unit& unit, const std::vector<protocol::Node>& nodes, int width,
    const std::map<std::string, bool>& expanded, std::string_view focusKey, std::string_view glyph,
    const entry* previous) const {
  auto e = std::make_shared<entry>();
  e->running = unitRunning(unit);
  if (timelineMemberRows::drawsByMember(unit)) {
    const packedTimelineLines* previousLines = previous && !previous->lines.lines.empty() ? &previous->lines : nullptr;
    auto drawn = timelineMemberRows::render(plan_, unit, nodes, stamps_, width, expanded, focusKey, glyph,
                                            previous ? previous->rows.get() : nullptr, previousLines, changedKeys_);
    e->lines = std::move(drawn.lines);
    e->rows = std::move(drawn.rows);
  } else if (const auto* pieces = piecesOfNode(unit.node)) {
    e->lines.lines = packedLines(renderRegularTimelinePiece(width, nodes[static_cast<size_t>(unit.node)], *pieces,
                                                            static_cast<size_t>(unit.piece)));
  } else {
    e->lines = packedTimelineLines(
        renderTimelineUnit(materializeTimelineUnit(plan_, unit, nodes), width, expanded, focusKey, glyph));
  }
  return e;
}

std::shared_ptr<const packedTimelineLines> timelineRenderCache::linesOf(const std::shared_ptr<const entry>& e) {
  if (!e || e->lines.lines.empty()) return nullptr;
  return std::shared_ptr<const packedTimelineLines>(e, &e->lines);
}

std::shared_ptr<const timelineDocument> timelineRenderCache::render(const std::vector<protocol::Node>& nodes,
                                                                    const std::vector<uint64_t>& stamps, int width,
                                                                    const std::map<std::string, bool>& expanded,
                                                                    std::string_view focusKey,
                                                                    std::string_view spinner,
                                                                    timelineViewMode view,
                                                                    const timelineWindow& window) {
  width = timelineRenderWidth(width);
  const std::string_view glyph = timelineSpinnerGlyph(spinner);
  if (view != view_) {
    retire(entries_);
    entries_.clear();
    signatures_.clear();
    signatureEnds_.clear();
    running_.clear();
    units_.clear();
    retireDocument();
    waiting_ = 0;
    planStale_ = true;
    planExtends_ = false;
    width_ = width;
    view_ = view;
  } else if (width != width_) {
    // The units stay as planned: each waits, counted at its last height.
    // Their lines go with their entries, freed in the slices: nothing here
    // reads or releases what a unit held, which lies all over the heap.
    width_ = width;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (!entries_[i]) continue;
      timelineDocument::unit& u = units_[i];
      retiredBlocks_.push_back(std::move(u.lines));
      u.count = blocked(i) ? 0 : std::max<uint32_t>(u.count, 1);
      retired_.push_back(std::move(entries_[i]));
      running_[i] = false;
      ++waiting_;
    }
    retireDocument();
  }
  changedKeys_.clear();
  changedExpansion(expanded_, expanded, changedKeys_);
  if (focus_ != focusKey) {
    changedKeys_.push_back(focus_);
    changedKeys_.emplace_back(focusKey);
  }
  glyphChanged_ = glyph_ != glyph;
  if (!changedKeys_.empty()) expanded_ = expanded;
  focus_ = focusKey;
  glyph_ = glyph;

  refreshFacts(nodes, stamps);
  // Unchanged facts plan the same units, whose signatures then need no
  // check; their expansion, focus and spinner still do.
  // An extended plan keeps its leading units as they were, nodes and
  // stamps alike.
  size_t unchanged = plan_.units.size();
  if (planStale_) {
    if (planExtends_) {
      unchanged = extendTimelineUnits(facts_, interner_.size(), plan_);
    } else {
      const std::vector<int32_t>* selection = nullptr;
      if (view == timelineViewCompact) {
        selectCompactTimelineNodes(facts_, plan_.selection);
        selection = &plan_.selection;
      }
      planTimelineUnits(facts_, selection, interner_.size(), plan_);
      unchanged = 0;
    }
    // The compact view's selection may change anywhere.
    planExtends_ = view != timelineViewCompact;
    planStale_ = false;
  }

  // The units that stand as they were, up to the first that changed; a
  // waiting unit has nothing to go stale.
  std::vector<uint64_t> signature;
  const bool keysChanged = !changedKeys_.empty();
  size_t same = glyphChanged_ || keysChanged ? 0 : std::min({unchanged, plan_.units.size(), entries_.size()});
  for (; same < plan_.units.size() && same < entries_.size(); ++same) {
    if (same >= unchanged) {
      signatureOf(plan_.units[same], signature);
      const uint32_t from = same == 0 ? 0 : signatureEnds_[same - 1];
      if (signature.size() != signatureEnds_[same] - from ||
          !std::equal(signature.begin(), signature.end(), signatures_.begin() + from)) {
        break;
      }
    }
    if (glyphChanged_ && running_[same]) break;
    if (keysChanged && entries_[same] && !current(*entries_[same])) break;
  }
  std::vector<size_t> rendered;  // before `same`
  const bool everything = window.height <= 0;
  if (document_ && same == plan_.units.size() && same == entries_.size()) {
    if (waiting_ == 0) return document_;
    if (everything) {
      for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i]) renderWaiting(i, nodes), rendered.push_back(i);
      }
      document_ = timelineDocument::build(units_, document_, same, rendered);
    } else {
      renderWindow(nodes, window);
    }
    return document_;
  }

  // Units after the change may only have moved (older nodes put in before
  // them): their lines are kept when they still hold. The others render
  // again, from what was drawn in their place, while this render's changed
  // keys still tell which of its members' rows hold.
  drawnFrom_ = same;
  drawnBefore_.clear();
  // Each kept entry by its signature, which the entries' signatures hold
  // from `same` on until they are cut below.
  struct movedEntry {
    std::shared_ptr<const entry> e;
    uint32_t from = 0, to = 0;  // of its signature in movedSignatures
  };
  const uint32_t sameFrom = same == 0 ? 0 : signatureEnds_[same - 1];
  const std::vector<uint64_t> movedSignatures(signatures_.begin() + sameFrom, signatures_.end());
  std::unordered_multimap<uint64_t, movedEntry> moved;
  for (size_t i = same; i < entries_.size(); ++i) {
    if (i < plan_.units.size()) drawnBefore_.push_back(entries_[i]);
    if (entries_[i]) {
      const uint32_t from = (i == 0 ? 0 : signatureEnds_[i - 1]) - sameFrom;
      const uint32_t to = signatureEnds_[i] - sameFrom;
      const uint64_t hash = hashOf(std::span(movedSignatures).subspan(from, to - from));
      moved.emplace(hash, movedEntry{std::move(entries_[i]), from, to});
    } else {
      --waiting_;
    }
  }
  entries_.resize(same);
  const size_t waitingBeforeSame = waiting_;
  units_.resize(same);
  signatures_.resize(same == 0 ? 0 : signatureEnds_[same - 1]);
  signatureEnds_.resize(same);
  running_.resize(same);
  for (size_t i = same; i < plan_.units.size(); ++i) {
    const auto& unit = plan_.units[i];
    signatureOf(unit, signature);
    std::shared_ptr<const entry> e;
    auto [from, to] = moved.equal_range(hashOf(signature));
    for (auto it = from; it != to; ++it) {
      const movedEntry& m = it->second;
      if (std::equal(signature.begin(), signature.end(), movedSignatures.begin() + m.from,
                     movedSignatures.begin() + m.to) &&
          current(*m.e)) {
        e = m.e;
        break;
      }
    }
    signatures_.insert(signatures_.end(), signature.begin(), signature.end());
    signatureEnds_.push_back(static_cast<uint32_t>(signatures_.size()));
    if (e) {
      units_.push_back(documentUnit(i, linesOf(e), 0));
      running_.push_back(e->running);
    } else {
      // A bound from its nodes, or its piece's lines, until it is rendered;
      // none for a piece that must wait for those before it.
      const auto* pieces = piecesOfNode(unit.node);
      const auto nodesIn =
          pieces           ? static_cast<int32_t>(pieces->estimatedLines(static_cast<size_t>(unit.piece), width_))
          : unit.node >= 0 ? 3
                           : unit.toolEnd - unit.toolBegin + unit.systemEnd - unit.systemBegin + 1;
      units_.push_back(documentUnit(i, nullptr, blocked(i) ? 0 : static_cast<size_t>(std::max(nodesIn, 1))));
      running_.push_back(false);
      ++waiting_;
    }
    entries_.push_back(std::move(e));
  }
  if (waiting_ > 0 && (everything || waiting_ <= kEagerUnits)) {
    for (size_t i = waitingBeforeSame > 0 ? 0 : same; i < entries_.size(); ++i) {
      if (entries_[i] || (!everything && blocked(i))) continue;
      renderWaiting(i, nodes);
      if (i < same) rendered.push_back(i);
    }
  }
  document_ = timelineDocument::build(units_, document_, same, rendered);
  if (waiting_ > 0) renderWindow(nodes, window);
  drawnBefore_.clear();
  return document_;
}

void timelineRenderCache::retireDocument() {
  if (!document_) return;
  for (auto& b : document_->sharedBlocks()) retiredBlocks_.push_back(std::move(b));
  document_.reset();
}

void timelineRenderCache::retire(std::vector<std::shared_ptr<const entry>>& entries) {
  for (auto& e : entries) {
    if (e) retired_.push_back(std::move(e));
  }
}

timelineDocument::unit timelineRenderCache::documentUnit(size_t i, std::shared_ptr<const packedTimelineLines> lines,
                                                         size_t estimate) const {
  const size_t count = lines ? lines->lines.size() : estimate;
  const auto bounded = static_cast<uint32_t>(std::min<size_t>(count, UINT32_MAX));
  return {std::move(lines), bounded, plan_.units[i].node >= 0 && plan_.units[i].piece > 0};
}

void timelineRenderCache::renderWaiting(size_t i, const std::vector<protocol::Node>& nodes) {
  const entry* previous =
      i >= drawnFrom_ && i - drawnFrom_ < drawnBefore_.size() ? drawnBefore_[i - drawnFrom_].get() : nullptr;
  auto e = renderEntry(plan_.units[i], nodes, width_, expanded_, focus_, glyph_, previous);
  units_[i] = documentUnit(i, linesOf(e), 0);
  running_[i] = e->running;
  entries_[i] = std::move(e);
  --waiting_;
}

void timelineRenderCache::renderWindow(const std::vector<protocol::Node>& nodes, const timelineWindow& window) {
  for (;;) {
    const auto lines = static_cast<int64_t>(document_->lineCount());
    const int64_t top = window.atEnd ? std::max<int64_t>(lines - window.height, 0) : std::max<int64_t>(window.top, 0);
    const std::vector<size_t> inView =
        document_->pendingIn(static_cast<size_t>(top), static_cast<size_t>(window.height));
    if (inView.empty()) break;
    for (size_t i : inView) renderWaiting(i, nodes);
    document_ = timelineDocument::build(units_, document_, units_.size(), inView);
  }
  // The slices start at the window and spread out from it.
  const auto lines = static_cast<int64_t>(document_->lineCount());
  const int64_t top = window.atEnd ? std::max<int64_t>(lines - window.height, 0) : std::max<int64_t>(window.top, 0);
  below_ = document_->unitAtLine(static_cast<size_t>(top)).value_or(0);
  above_ = below_;
}

std::shared_ptr<const timelineDocument> timelineRenderCache::renderPending(const std::vector<protocol::Node>& nodes,
                                                                           const std::vector<uint64_t>& stamps,
                                                                           clock::time_point deadline) {
  if (waiting_ > 0 && document_ && stamps == stamps_ && !planStale_) {
    std::vector<size_t> rendered;
    do {
      size_t at = entries_.size();
      while (below_ < entries_.size() && entries_[below_]) ++below_;
      if (below_ < entries_.size()) {
        at = below_;
      } else {
        while (above_ > 0 && entries_[above_ - 1]) --above_;
        if (above_ > 0) at = above_ - 1;
      }
      if (at == entries_.size()) break;
      if (blocked(at)) {
        // The pieces ahead of it are worked through first; it is picked
        // again until it can be drawn.
        const timelineUnitPlan::unit& unit = plan_.units[at];
        prepareRegularTimelinePiece(width_, *piecesOfNode(unit.node), static_cast<size_t>(unit.piece), deadline);
        continue;
      }
      renderWaiting(at, nodes);
      rendered.push_back(at);
    } while (waiting_ > 0 && clock::now() < deadline);
    document_ = timelineDocument::build(units_, document_, units_.size(), rendered);
  }
  // What the last width or view drew is freed in what the slice has left:
  // freeing thousands of units' lines takes milliseconds.
  if (!retired_.empty() || !retiredBlocks_.empty()) {
    const base::freeingInBulk inBulk;
    do {
      for (size_t n = 0; n < kReleasedPerStep && !retiredBlocks_.empty(); ++n) retiredBlocks_.pop_back();
      for (size_t n = 0; n < kReleasedPerStep && !retired_.empty(); ++n) retired_.pop_back();
    } while ((!retired_.empty() || !retiredBlocks_.empty()) && clock::now() < deadline);
  }
  return document_;
}

}  // namespace ozmira::tui
