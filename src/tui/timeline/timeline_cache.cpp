#include "tui/timeline/timeline_cache.h"

#include <algorithm>
#include <unordered_map>

#include "tui/timeline/timeline.h"

namespace ozmira::tui {
namespace {

// Signature tags of the unit kinds.
constexpr uint64_t kMessage = 1, kThoughts = 2, kTools = 3;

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

uint64_t hashOf(const std::vector<uint64_t>& signature) {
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
    planStale_ = runningStale_ = true;
    planExtends_ = false;
  }
  const size_t same =
      static_cast<size_t>(std::mismatch(stamps_.begin(), stamps_.end(), stamps.begin(), stamps.end()).first -
                          stamps_.begin());
  if (same == stamps_.size() && same == stamps.size()) return false;
  planStale_ = runningStale_ = true;
  if (same < stamps_.size()) planExtends_ = false;
  // Nodes after the change may only have moved (older ones put in before
  // them): their facts are kept.
  std::unordered_map<uint64_t, timelineNodeFacts> moved;
  for (size_t i = same; i < stamps_.size(); ++i) moved.emplace(stamps_[i], std::move(facts_[i]));
  stamps_.resize(same);
  facts_.resize(same);
  for (size_t i = same; i < nodes.size(); ++i) {
    if (auto it = moved.find(stamps[i]); it != moved.end()) {
      facts_.push_back(std::move(it->second));
    } else {
      facts_.push_back(timelineFactsOf(nodes[i], interner_));
    }
    stamps_.push_back(stamps[i]);
  }
  return true;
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

bool timelineRenderCache::unitRunning(const timelineUnitPlan::unit& unit) const {
  for (int32_t i = unit.toolBegin; i < unit.toolEnd; ++i) {
    if (plan_.tools[static_cast<size_t>(i)].result < 0) return true;
  }
  return false;
}

bool timelineRenderCache::current(const entry& e) const {
  if (e.running && glyphChanged_) return false;
  if (changedKeys_.empty() || !e.lines) return true;
  for (const auto& hit : e.lines->hits) {
    if (std::find(changedKeys_.begin(), changedKeys_.end(), hit.Key) != changedKeys_.end()) return false;
  }
  return true;
}

std::shared_ptr<const timelineRenderCache::entry> timelineRenderCache::renderEntry(
    const timelineUnitPlan::unit& unit, std::vector<uint64_t> signature, const std::vector<protocol::Node>& nodes,
    int width, const std::map<std::string, bool>& expanded, std::string_view focusKey, std::string_view glyph,
    const entry* previous) const {
  auto e = std::make_shared<entry>();
  e->signature = std::move(signature);
  e->running = unitRunning(unit);
  timelineLines lines;
  if (timelineMemberRows::drawsByMember(unit)) {
    auto drawn = timelineMemberRows::render(plan_, unit, nodes, stamps_, width, expanded, focusKey, glyph,
                                            previous ? previous->rows.get() : nullptr,
                                            previous ? previous->lines.get() : nullptr, changedKeys_);
    lines = std::move(drawn.lines);
    e->rows = std::move(drawn.rows);
  } else {
    lines = renderTimelineUnit(materializeTimelineUnit(plan_, unit, nodes), width, expanded, focusKey, glyph);
  }
  if (!lines.lines.empty()) e->lines = std::make_shared<const timelineLines>(std::move(lines));
  return e;
}

std::shared_ptr<const timelineDocument> timelineRenderCache::render(const std::vector<protocol::Node>& nodes,
                                                                    const std::vector<uint64_t>& stamps, int width,
                                                                    const std::map<std::string, bool>& expanded,
                                                                    std::string_view focusKey,
                                                                    std::string_view spinner,
                                                                    timelineViewMode view) {
  width = timelineRenderWidth(width);
  const std::string_view glyph = timelineSpinnerGlyph(spinner);
  if (width != width_ || view != view_) {
    entries_.clear();
    signatures_.clear();
    signatureEnds_.clear();
    running_.clear();
    units_.clear();
    document_.reset();
    planStale_ = true;
    planExtends_ = false;
    width_ = width;
    view_ = view;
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

  // The units that stand as they were, up to the first that changed.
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
    if (keysChanged && !current(*entries_[same])) break;
  }
  if (document_ && same == plan_.units.size() && same == entries_.size()) return document_;

  // Units after the change may only have moved (older nodes put in before
  // them): their lines are kept when they still hold.
  // The others render again, from what was drawn in their place.
  const std::vector<std::shared_ptr<const entry>> before(entries_.begin() + static_cast<std::ptrdiff_t>(same),
                                                         entries_.end());
  std::unordered_multimap<uint64_t, std::shared_ptr<const entry>> moved;
  for (const auto& e : before) moved.emplace(hashOf(e->signature), e);
  entries_.resize(same);
  units_.resize(same);
  signatures_.resize(same == 0 ? 0 : signatureEnds_[same - 1]);
  signatureEnds_.resize(same);
  running_.resize(same);
  for (size_t i = same; i < plan_.units.size(); ++i) {
    signatureOf(plan_.units[i], signature);
    std::shared_ptr<const entry> e;
    auto [from, to] = moved.equal_range(hashOf(signature));
    for (auto it = from; it != to; ++it) {
      if (it->second->signature == signature && current(*it->second)) {
        e = it->second;
        break;
      }
    }
    if (!e) {
      const entry* previous = i - same < before.size() ? before[i - same].get() : nullptr;
      e = renderEntry(plan_.units[i], signature, nodes, width, expanded, focusKey, glyph, previous);
    }
    units_.push_back(e->lines);
    signatures_.insert(signatures_.end(), e->signature.begin(), e->signature.end());
    signatureEnds_.push_back(static_cast<uint32_t>(signatures_.size()));
    running_.push_back(e->running);
    entries_.push_back(std::move(e));
  }
  document_ = timelineDocument::build(units_, document_, same);
  return document_;
}

}  // namespace ozmira::tui
