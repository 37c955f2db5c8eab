/*
 * Draws a unit made of several members, either a run of thoughts or a group of tools and system
 * events, and reuses rows of the last render where it can. Members are matched to the previous
 * ones by their nodes' stamps; matched rows are shared from the old packed lines and the rest are
 * drawn again. Each render returns its lines together with a record of rows and hits per member,
 * which the next render needs to find its way in those lines. A record is therefore usable only
 * with the lines returned beside it.
 */
#include "tui/timeline/timeline_member_rows.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/timeline/timeline.h"
#include "tui/timeline/timeline_entries.h"

namespace ozmira::tui {
namespace {

constexpr std::string_view kBar = "│";

bool changedIn(const std::vector<std::string>& changedKeys, const std::string& key) {
  return std::find(changedKeys.begin(), changedKeys.end(), key) != changedKeys.end();
}

// The spinner's frames and the stand-in glyph: one may take another's place
// in a drawn row when both have the same width, since then no cut of the
// row moves.
bool spinnerGlyph(std::string_view glyph) {
  return glyph == timelineSpinnerGlyph("") ||
         std::find(spinnerFrames.begin(), spinnerFrames.end(), glyph) != spinnerFrames.end();
}

bool swappable(std::string_view from, std::string_view to) {
  return spinnerGlyph(from) && spinnerGlyph(to) && text::stringWidth(from) == text::stringWidth(to);
}

// Where the glyph stands in a row: the first thing drawn after the row's
// bar, with only blanks and escapes between them. -1 when the glyph is not
// one that can be swapped.
int32_t glyphOffset(const std::string& row, std::string_view glyph) {
  if (!spinnerGlyph(glyph)) return -1;
  const size_t bar = row.find(kBar);
  if (bar == std::string::npos) return -1;
  const size_t at = row.find(glyph, bar + kBar.size());
  return at == std::string::npos ? -1 : static_cast<int32_t>(at);
}

// Equal cell widths do not mean equal bytes, so the row may grow or shrink. The offset still holds
// for a later swap, because nothing before the glyph moves.
void swapGlyph(std::string& row, int32_t at, std::string_view from, std::string_view to) {
  row.replace(static_cast<size_t>(at), from.size(), to);
}

// A unit's rows as its members draw them: rows drawn now are gathered, and
// may still change, until rows kept from the last render are shared with
// the lines they were drawn in.
class rowWriter {
 public:
  // Counts both parts, so it is also the index the next row will get.
  size_t size() const { return packed_.size() + fresh_.size(); }
  // Rows here can be edited until the next `share` or `take`, which packs them and empties the
  // vector.
  std::vector<std::string>& fresh() { return fresh_; }
  void share(const packedLines& from, size_t first, size_t count) {
    // Pending rows have to be packed first, or the shared ones would land above rows drawn before
    // them.
    flush();
    packed_.appendShared(from, first, count);
  }
  packedLines take() {
    flush();
    return std::move(packed_);
  }

 private:
  void flush() {
    packed_.append(fresh_);
    fresh_.clear();
  }

  packedLines packed_;
  std::vector<std::string> fresh_;
};

// Moves a member's hits from its own rows to the unit's: if 5 rows are already written, a hit from
// 0 to 2 becomes 5 to 7. The base must be read before the rows are added.
void appendRows(rowWriter& out, std::vector<relativeTimelineHit>& hits, timelineLines rows,
                std::string_view prefix) {
  const auto base = static_cast<int64_t>(out.size());
  for (auto& line : rows.lines) out.fresh().push_back(prefix.empty() ? std::move(line) : std::string(prefix) + line);
  for (auto& hit : rows.hits) hits.push_back({std::move(hit.Key), hit.StartLine + base, hit.EndLine + base});
}

}  // namespace

// Thoughts qualify even when there is just one. Otherwise the unit must not be a single node and
// needs two members of either kind; one tool and one system event are enough.
bool timelineMemberRows::drawsByMember(const timelineUnitPlan::unit& unit) {
  if (unit.thoughtEnd > unit.thoughtBegin) return true;
  return unit.node < 0 && (unit.toolEnd - unit.toolBegin) + (unit.systemEnd - unit.systemBegin) >= 2;
}

// `changedKeys` has to name each entry whose open or focus state differs from the last render.
// Apart from whether the group itself was open, those states are not compared here, so a missing
// key would leave old rows in place.
timelineMemberRows::drawn timelineMemberRows::render(
    const timelineUnitPlan& plan, const timelineUnitPlan::unit& unit, const std::vector<protocol::Node>& nodes,
    const std::vector<uint64_t>& stamps, int width, const std::map<std::string, bool>& expanded,
    std::string_view focusKey, std::string_view glyph, const timelineMemberRows* previous,
    const packedTimelineLines* previousLines, const std::vector<std::string>& changedKeys) {
  // Wrapping and cuts depend on the width, so another width makes all the old rows useless. From
  // here on, `previousLines` is read only where `previous` is set.
  if (!previous || !previousLines || previous->width_ != width) previous = nullptr;
  if (unit.thoughtEnd > unit.thoughtBegin) {
    if (previous && !previous->thoughts_) previous = nullptr;
    return renderThoughts(plan, unit, nodes, stamps, width, previous, previousLines);
  }
  if (previous && previous->thoughts_) previous = nullptr;
  return renderGroup(plan, unit, nodes, stamps, width, expanded, focusKey, glyph, previous, previousLines,
                     changedKeys);
}

// Gives, for each member, its index among the previous members, or -1 when it has to be drawn
// again.
std::vector<int32_t> timelineMemberRows::matchMembers(const std::vector<member>& members,
                                                      const timelineMemberRows* previous) {
  std::vector<int32_t> out(members.size(), -1);
  if (!previous) return out;
  const auto& before = previous->members_;
  auto same = [](const member& a, const member& b) {
    return a.first == b.first && a.second == b.second && a.system == b.system && a.leading == b.leading;
  };
  // The multiplication makes the order of the two stamps count. Two members may still share a
  // hash, so a hit is compared in full below; a collision costs a redraw, not a wrong row.
  auto hashOf = [](const member& m) { return m.first ^ (m.second * 0x9E3779B97F4A7C15ull); };
  // Members mostly stand where they stood; the others are looked up, but
  // only while some member of before is left unmatched: a node is a member
  // once.
  std::unordered_map<uint64_t, int32_t> byNodes;
  size_t matchedInPlace = 0;
  for (size_t j = 0; j < members.size(); ++j) {
    if (j < before.size() && same(members[j], before[j])) {
      out[j] = static_cast<int32_t>(j);
      ++matchedInPlace;
      continue;
    }
    // Past the old end with all old members matched, nothing is left to find. When a fourth member
    // joins three unchanged ones, the loop ends here without building the map.
    if (j >= before.size() && matchedInPlace == before.size()) break;
    if (byNodes.empty()) {
      for (size_t i = 0; i < before.size(); ++i) byNodes.emplace(hashOf(before[i]), static_cast<int32_t>(i));
    }
    const auto it = byNodes.find(hashOf(members[j]));
    if (it != byNodes.end() && same(members[j], before[static_cast<size_t>(it->second)])) out[j] = it->second;
  }
  return out;
}

timelineMemberRows::drawn timelineMemberRows::renderThoughts(const timelineUnitPlan& plan,
                                                             const timelineUnitPlan::unit& unit,
                                                             const std::vector<protocol::Node>& nodes,
                                                             const std::vector<uint64_t>& stamps, int width,
                                                             const timelineMemberRows* previous,
                                                             const packedTimelineLines* previousLines) {
  auto out = std::make_shared<timelineMemberRows>();
  out->width_ = width;
  out->thoughts_ = true;
  auto nodeAt = [&](int32_t i) -> const protocol::Node& {
    return nodes[static_cast<size_t>(plan.thoughts[static_cast<size_t>(unit.thoughtBegin + i)])];
  };
  const int32_t count = unit.thoughtEnd - unit.thoughtBegin;
  out->members_.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto& m = out->members_[static_cast<size_t>(i)];
    m.first = stamps[static_cast<size_t>(plan.thoughts[static_cast<size_t>(unit.thoughtBegin + i)])];
    // The first thought is drawn differently from those after it, so the flag is part of the
    // match: a thought that moves to or from the top is drawn again.
    m.leading = i == 0;
  }
  const std::vector<int32_t> match = matchMembers(out->members_, previous);
  std::vector<size_t> starts;
  if (previous) {
    // Running sums of the row counts: members of 2 and 3 rows start at 1 and 3.
    size_t at = 1;  // after the header
    for (const auto& m : previous->members_) starts.push_back(std::exchange(at, at + m.lines));
  }

  rowWriter lines;
  // Depends on the first and last thought and their number, which can change while the thoughts
  // between stay, so it is drawn each time.
  lines.fresh().push_back(
      renderTimelineThoughtsHeader(nodeAt(0), nodeAt(count - 1), static_cast<size_t>(count), width));
  // Kept members that stood one after another are shared as one range.
  size_t keptFrom = 0, keptTo = 0;
  auto shareKept = [&] {
    if (keptTo > keptFrom) lines.share(previousLines->lines, keptFrom, keptTo - keptFrom);
    keptFrom = keptTo = 0;
  };
  for (int32_t i = 0; i < count; ++i) {
    auto& m = out->members_[static_cast<size_t>(i)];
    if (const int32_t p = match[static_cast<size_t>(i)]; p >= 0) {
      const size_t from = starts[static_cast<size_t>(p)];
      m.lines = previous->members_[static_cast<size_t>(p)].lines;
      // A range is extended only if this member starts where the last one ended. Members start at
      // row 1 or later and `keptTo` is 0 after sharing, so the first kept member opens a new
      // range.
      if (from != keptTo) shareKept(), keptFrom = from;
      keptTo = from + m.lines;
      continue;
    }
    // Kept rows must be written before the new thought, both for the order and for the count taken
    // next.
    shareKept();
    const size_t before = lines.size();
    renderTimelineThought(nodeAt(i), i == 0, width, lines.fresh());
    m.lines = static_cast<uint32_t>(lines.size() - before);
  }
  shareKept();
  drawn result;
  result.lines.lines = lines.take();
  result.rows = std::move(out);
  return result;
}

timelineMemberRows::drawn timelineMemberRows::renderGroup(
    const timelineUnitPlan& plan, const timelineUnitPlan::unit& unit, const std::vector<protocol::Node>& nodes,
    const std::vector<uint64_t>& stamps, int width, const std::map<std::string, bool>& expanded,
    std::string_view focusKey, std::string_view glyph, const timelineMemberRows* previous,
    const packedTimelineLines* previousLines, const std::vector<std::string>& changedKeys) {
  auto out = std::make_shared<timelineMemberRows>();
  out->width_ = width;
  out->glyph_ = glyph;
  // A tool still without a result gets 0 as its second stamp. When the result arrives, its node's
  // stamp takes that place, the match fails and the tool is drawn again.
  auto stamp = [&](int32_t at) { return at < 0 ? 0 : stamps[static_cast<size_t>(at)]; };
  const auto toolCount = static_cast<size_t>(unit.toolEnd - unit.toolBegin);
  const auto count = toolCount + static_cast<size_t>(unit.systemEnd - unit.systemBegin);
  auto plannedTool = [&](size_t i) -> const timelineUnitPlan::tool& {
    return plan.tools[static_cast<size_t>(unit.toolBegin) + i];
  };
  // Takes an index among all members, where the tools come first, and so subtracts their number.
  auto systemAt = [&](size_t i) -> const protocol::Node& {
    return nodes[static_cast<size_t>(plan.systems[static_cast<size_t>(unit.systemBegin) + i - toolCount])];
  };
  out->members_.resize(count);
  for (size_t j = 0; j < count; ++j) {
    auto& m = out->members_[j];
    if (j < toolCount) {
      m.first = stamp(plannedTool(j).call);
      m.second = stamp(plannedTool(j).result);
    } else {
      m.first = stamp(plan.systems[static_cast<size_t>(unit.systemBegin) + j - toolCount]);
      m.system = true;
    }
  }
  const std::vector<int32_t> match = matchMembers(out->members_, previous);

  // The members' facts, kept where their nodes are the same; a tool is
  // materialised only when something of it must be made again.
  std::vector<std::optional<timelineTool>> tools(toolCount);
  auto toolAt = [&](size_t i) -> const timelineTool& {
    if (!tools[i]) tools[i] = materializeTimelineTool(plannedTool(i), nodes);
    return *tools[i];
  };
  // True only if no member was added, removed, changed or moved; the facts can then be shared as
  // they are.
  bool sameMembers = previous && previous->members_.size() == count;
  for (size_t j = 0; sameMembers && j < count; ++j) sameMembers = match[j] == static_cast<int32_t>(j);
  bool running = false;
  for (size_t i = 0; i < toolCount; ++i) running = running || plannedTool(i).result < 0;
  if (sameMembers) {
    out->facts_ = previous->facts_;
  } else {
    auto facts = std::make_shared<std::vector<timelineGroupMember>>();
    facts->reserve(count);
    for (size_t j = 0; j < count; ++j) {
      const int32_t p = match[j];
      const timelineGroupMember* kept = p >= 0 ? &(*previous->facts_)[static_cast<size_t>(p)] : nullptr;
      if (j >= toolCount) {
        facts->push_back(kept ? *kept : timelineGroupSystemMember(systemAt(j)));
        continue;
      }
      // The first member's family stands for the group. It is not in `facts` yet when that member
      // itself is handled, so its own family is passed.
      auto summarised = [&](const std::string& family) {
        return timelineGroupSummarises(j == 0 ? family : facts->front().family, j);
      };
      // Facts kept without a detail are not enough if the header now summarises this member, for
      // instance because its position changed; they are then made again.
      if (kept && (kept->detail || !summarised(kept->family))) {
        facts->push_back(*kept);
        continue;
      }
      const timelineTool& tool = toolAt(j);
      facts->push_back(timelineGroupToolMember(tool, summarised(tool.Family)));
    }
    out->facts_ = std::move(facts);
  }
  const std::vector<timelineGroupMember>& facts = *out->facts_;

  const std::string key = timelineToolGroupKey(facts);
  const bool open = timelineKeyExpanded(expanded, key);
  const bool glyphChanged = previous && previous->glyph_ != glyph;
  const bool canSwap = previous && swappable(previous->glyph_, glyph);
  drawn result;
  rowWriter lines;
  auto& hits = result.lines.hits;
  auto finished = [&]() -> drawn {
    result.lines.lines = lines.take();
    result.rows = std::move(out);
    return std::move(result);
  };
  // The header can be kept while members and its own state are unchanged and its glyph is the
  // same, is not shown because nothing runs, or can be swapped in place.
  if (sameMembers && !changedIn(changedKeys, key) && (!glyphChanged || !running || (canSwap && previous->headerGlyphAt_ >= 0))) {
    out->headerGlyphAt_ = previous->headerGlyphAt_;
    if (glyphChanged && running) {
      // Shared rows are left as they were, so the swap is done on a copy.
      lines.fresh().emplace_back(previousLines->lines.front());
      swapGlyph(lines.fresh().back(), out->headerGlyphAt_, previous->glyph_, glyph);
    } else {
      lines.share(previousLines->lines, 0, 1);
    }
  } else {
    lines.fresh().push_back(
        timelineToolLine(timelineToolGroupHeader(facts, open, glyph), width, 0, focusKey == key));
    out->headerGlyphAt_ = running ? glyphOffset(lines.fresh().back(), glyph) : -1;
  }
  // The header's hit comes first and covers just its own row, open or not. That is why the
  // members' hits are counted from 1 below.
  hits.push_back({key, 0, 0});
  out->open_ = open;
  if (!open) return finished();

  // Where each member's rows and hits start in the previous lines.
  const bool reusable = previous && previous->open_;
  std::vector<std::pair<size_t, size_t>> starts;
  if (reusable) {
    // With members of 2 rows and 3 rows and one hit each, the pairs are (1, 1) and (3, 2).
    size_t line = 1, hit = 1;  // after the header's
    for (const auto& m : previous->members_) {
      starts.emplace_back(line, hit);
      line += m.lines;
      hit += m.hits;
    }
  }
  for (size_t j = 0; j < count; ++j) {
    auto& m = out->members_[j];
    const bool runs = facts[j].state == timelineGroupMember::running;
    const int32_t p = match[j];
    const member* kept = reusable && p >= 0 && !changedIn(changedKeys, facts[j].key) ? &previous->members_[static_cast<size_t>(p)] : nullptr;
    // A running member whose glyph changed can be kept only if each glyph it shows can be
    // replaced: the one in its first row and, with two rows or more, the one in its last.
    if (kept && runs && glyphChanged && !(canSwap && kept->glyphAt >= 0 && (kept->lines < 2 || kept->waitingGlyphAt >= 0))) {
      kept = nullptr;
    }
    const size_t base = lines.size();
    if (kept) {
      const auto [fromLine, fromHit] = starts[static_cast<size_t>(p)];
      // Signed, since a member can move up as well as down: rows that began at 3 and now begin at
      // 5 shift their hits by 2.
      const auto shift = static_cast<int64_t>(base) - static_cast<int64_t>(fromLine);
      for (size_t k = 0; k < kept->hits; ++k) {
        const timelineHit& hit = previousLines->hits[fromHit + k];
        hits.push_back({hit.Key, hit.StartLine + shift, hit.EndLine + shift});
      }
      m.lines = kept->lines;
      m.hits = kept->hits;
      m.glyphAt = kept->glyphAt;
      m.waitingGlyphAt = kept->waitingGlyphAt;
      if (!runs || !glyphChanged) {
        lines.share(previousLines->lines, fromLine, kept->lines);
        continue;
      }
      auto& fresh = lines.fresh();
      for (size_t k = 0; k < kept->lines; ++k) fresh.emplace_back(previousLines->lines[fromLine + k]);
      // The member's rows are the newest in `fresh`, so counting back by their number finds its
      // first one.
      swapGlyph(fresh[fresh.size() - m.lines], m.glyphAt, previous->glyph_, glyph);
      if (m.lines > 1) swapGlyph(fresh.back(), m.waitingGlyphAt, previous->glyph_, glyph);
      continue;
    }
    const size_t hitsBefore = hits.size();
    if (j < toolCount) {
      const timelineTool& tool = toolAt(j);
      appendRows(lines, hits,
                 renderTimelineTool(width, kGroupMemberDepth, timelineKeyExpanded(expanded, tool.Key), focusKey,
                                    glyph, tool),
                 "");
    } else {
      // Drawn narrower first and indented afterwards, which leaves room for the indent.
      appendRows(lines, hits,
                 renderSystemTimelineNode(timelineGroupSystemWidth(width), expanded, focusKey, systemAt(j)),
                 kGroupSystemIndent);
    }
    m.lines = static_cast<uint32_t>(lines.size() - base);
    m.hits = static_cast<uint32_t>(hits.size() - hitsBefore);
    // Remembers where the glyphs stand so that the next render can swap them. The check for rows
    // keeps the index below inside the vector.
    if (runs && m.lines > 0) {
      const auto& fresh = lines.fresh();
      m.glyphAt = glyphOffset(fresh[fresh.size() - m.lines], glyph);
      if (m.lines > 1) m.waitingGlyphAt = glyphOffset(fresh.back(), glyph);
    }
  }
  return finished();
}

}  // namespace ozmira::tui
