/*
 * Keeps the rows of one chain and updates them from the nodes' stamps, so that repeated requests
 * reuse earlier work. A request first brings the rows up to date, then answers the query from the
 * positions each row remembers for recent queries. Those positions are indexed by query slot, so
 * the slots and the rows must change together. Entries are shared with callers and replaced
 * instead of altered, which lets an unchanged pointer stand for unchanged content.
 */
#include "tui/timeline/activity_rows.h"

#include <algorithm>

namespace ozmira::tui {

const activityRowList& activityRowCache::rows(std::string_view chainID, const std::vector<protocol::Node>& nodes,
                                              const std::vector<uint64_t>& stamps, std::string_view filter) {
  const bool changed = refresh(chainID, nodes, stamps);
  std::string query = activitySearchQuery(filter);
  // Only a request with the same rows and the same normalised query may reuse the list: " LEX "
  // and "lex" count as one.
  if (!changed && answered_ && query == answeredQuery_) return answer_;
  answer_.rows_.clear();
  if (query.empty()) {
    for (const row& r : rows_) answer_.rows_.push_back(r.entry);
  } else {
    // Must come before slotFor, which may overwrite the very slot of the shorter query.
    const std::optional<size_t> extended = extendedSlot(query);
    const auto [slot, fresh] = slotFor(query);
    // Every row has to be visited for a new query. A row passed over would keep the position of
    // the query that held this slot before.
    for (row& r : rows_) {
      if (holds(r, query, slot, fresh, extended)) answer_.rows_.push_back(r.entry);
    }
  }
  answered_ = true;
  answeredQuery_ = std::move(query);
  return answer_;
}

const std::vector<std::string>& activityRowCache::detailLines(const std::shared_ptr<const activityEntry>& row,
                                                              int width, int height) {
  // Comparing pointers is enough because a changed row gets a new entry. The pane also holds on to
  // its entry, so the address cannot be reused by another one meanwhile.
  if (pane_.row != row || pane_.width != width || pane_.height != height) {
    pane_ = {row, width, height, activityDetailLines(*row, width, height)};
  }
  return pane_.lines;
}

bool activityRowCache::refresh(std::string_view chainID, const std::vector<protocol::Node>& nodes,
                               const std::vector<uint64_t>& stamps) {
  // Parts are looked up by stamp alone, so those of another chain are dropped. The queries stay,
  // since new rows start with unknown positions for all of them.
  if (chainID != chainID_) {
    chainID_ = chainID;
    stamps_.clear();
    parts_.clear();
    rows_.clear();
    calls_.clear();
    answered_ = false;
  } else if (stamps == stamps_) {
    return false;
  }
  // Going from stamps {1, 2} to {1, 2, 5} joins just the third node; {1, 3} joins everything
  // again. The size test also keeps std::equal within the new stamps.
  const bool appended =
      stamps.size() >= stamps_.size() && std::equal(stamps_.begin(), stamps_.end(), stamps.begin());
  if (appended) {
    for (size_t i = stamps_.size(); i < stamps.size(); ++i) join(partAt(nodes, stamps, i), stamps[i], true);
  } else {
    joinAgain(nodes, stamps);
  }
  // Stored last, because the comparison and the loop above still need the old stamps.
  stamps_ = stamps;
  return true;
}

std::shared_ptr<const activityPart> activityRowCache::partAt(const std::vector<protocol::Node>& nodes,
                                                             const std::vector<uint64_t>& stamps, size_t at) {
  auto [it, added] = parts_.try_emplace(stamps[at]);
  if (added) it->second = std::make_shared<const activityPart>(activityPartOf(nodes[at]));
  return it->second;
}

void activityRowCache::join(const std::shared_ptr<const activityPart>& part, uint64_t stamp, bool makeNow) {
  if (part->Role == activityPart::none) return;
  if (part->Role == activityPart::result && !part->CallID.empty()) {
    if (const auto call = calls_.find(part->CallID); call != calls_.end()) {
      row& r = rows_[call->second];
      r.stamps.push_back(stamp);
      // The joined text differs from the one searched: an absent query may now occur, and one such
      // as "running" may be gone.
      r.found.fill(kUnknown);
      if (makeNow) {
        // Works on a copy because callers or the pane may still hold the old entry.
        auto joined = std::make_shared<activityEntry>(*r.entry);
        joinActivityResult(*joined, part->Entry);
        r.entry = std::move(joined);
      } else {
        r.entry.reset();
      }
      return;
    }
  }
  row r;
  // Points at the entry inside the part and shares the part's ownership. Nothing is copied, and
  // the entry outlives the part's removal from parts_.
  r.entry = std::shared_ptr<const activityEntry>(part, &part->Entry);
  r.stamps.push_back(stamp);
  rows_.push_back(std::move(r));
  if (part->Role == activityPart::call && !part->CallID.empty()) calls_[part->CallID] = rows_.size() - 1;
}

void activityRowCache::make(row& r) const {
  const std::shared_ptr<const activityPart>& first = parts_.at(r.stamps.front());
  auto joined = std::make_shared<activityEntry>(first->Entry);
  // Starts after the call itself and follows the order of arrival, so the last result decides
  // status and summary.
  for (size_t i = 1; i < r.stamps.size(); ++i) joinActivityResult(*joined, parts_.at(r.stamps[i])->Entry);
  r.entry = std::move(joined);
}

void activityRowCache::joinAgain(const std::vector<protocol::Node>& nodes, const std::vector<uint64_t>& stamps) {
  std::unordered_map<uint64_t, size_t> before;  // the first stamp of each kept row to its place
  for (size_t i = 0; i < rows_.size(); ++i) before.emplace(rows_[i].stamps.front(), i);
  std::vector<row> kept = std::move(rows_);
  rows_.clear();
  calls_.clear();
  // Collects the parts of the present nodes only; replacing parts_ with it lets go of versions no
  // longer in the chain.
  std::unordered_map<uint64_t, std::shared_ptr<const activityPart>> parts;
  for (size_t i = 0; i < nodes.size(); ++i) {
    std::shared_ptr<const activityPart> part = partAt(nodes, stamps, i);
    parts.emplace(stamps[i], part);
    join(part, stamps[i], false);
  }
  parts_ = std::move(parts);
  for (row& r : rows_) {
    // The whole list is compared, since a call keeps its first stamp when results come: {4, 6}
    // must not stand in for {4, 6, 9}. A reused row brings along its entry and its known query
    // positions.
    if (const auto old = before.find(r.stamps.front()); old != before.end() && kept[old->second].stamps == r.stamps) {
      r = std::move(kept[old->second]);
    } else if (!r.entry) {
      make(r);
    }
  }
  answered_ = false;
}

std::optional<size_t> activityRowCache::extendedSlot(const std::string& query) const {
  std::optional<size_t> best;
  for (size_t s = 0; s < kQueries; ++s) {
    const std::string& kept = queries_[s];
    // Unused slots are empty and would count as a prefix of anything, so they are skipped.
    if (kept.empty() || kept.size() >= query.size() || !query.starts_with(kept)) continue;
    if (!best || kept.size() > queries_[*best].size()) best = s;
  }
  return best;
}

// The query must not be empty, or it would match an unused slot. Those slots have a last use of 0
// and are therefore filled before any kept query is replaced.
std::pair<size_t, bool> activityRowCache::slotFor(const std::string& query) {
  ++uses_;
  size_t oldest = 0;
  for (size_t s = 0; s < kQueries; ++s) {
    if (queries_[s] == query) {
      queryUse_[s] = uses_;
      return {s, false};
    }
    if (queryUse_[s] < queryUse_[oldest]) oldest = s;
  }
  queries_[oldest] = query;
  queryUse_[oldest] = uses_;
  return {oldest, true};
}

bool activityRowCache::holds(row& r, const std::string& query, size_t slot, bool fresh,
                             std::optional<size_t> extended) {
  // May be the same element as the shorter query's position, when that query was the one replaced.
  // It is therefore read below before this is written.
  int64_t& at = r.found[slot];
  if (!fresh && at != kUnknown) return at >= 0;
  size_t from = 0;
  if (fresh && extended) {
    // Where the shorter query first occurs, the longer one cannot occur
    // sooner; where it does not, neither does the longer one.
    const int64_t shorter = r.found[*extended];
    if (shorter == kAbsent) {
      at = kAbsent;
      return false;
    }
    // If "le" was first found at 12, "lex" is looked for from 12 on. An unknown position is
    // negative too and leaves the search at the start.
    if (shorter >= 0) from = static_cast<size_t>(shorter);
  }
  const size_t found = activityFind(*r.entry, query, from);
  at = found == std::string_view::npos ? kAbsent : static_cast<int64_t>(found);
  return at >= 0;
}

}  // namespace ozmira::tui
