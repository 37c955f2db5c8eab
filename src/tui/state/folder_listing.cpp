/*
 * Finds the first entries of a folder whose lowercased name starts with a prefix, in plain name
 * order, without visiting every match. The constructor sorts the entries, orders their indexes by
 * lowercased name and builds a tree of minimums over that order. firstMatching cuts the prefix's
 * range out of it and repeatedly takes the least entry index left. The returned pointers lead into
 * entries_ and are good only while it is.
 */
#include "tui/state/folder_listing.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <queue>

#include "base/format.h"

namespace ozmira::tui {

folderListing::folderListing(std::string folder, std::vector<folderEntry> entries)
    : folder_(std::move(folder)), entries_(std::move(entries)) {
  std::sort(entries_.begin(), entries_.end(), [](const folderEntry& a, const folderEntry& b) { return a.name < b.name; });
  lowered_.reserve(entries_.size());
  for (const folderEntry& entry : entries_) lowered_.push_back(base::toLower(entry.name));
  byLower_.resize(entries_.size());
  std::iota(byLower_.begin(), byLower_.end(), std::uint32_t{0});
  // Names B, a, ab lower to b, a, ab, giving byLower_ 1, 2, 0. The comparison reads lowered_, so
  // that must be filled by now.
  std::stable_sort(byLower_.begin(), byLower_.end(),
                   [this](std::uint32_t a, std::uint32_t b) { return lowered_[a] < lowered_[b]; });
  const std::size_t n = byLower_.size();
  least_.resize(2 * n);
  std::iota(least_.begin() + static_cast<std::ptrdiff_t>(n), least_.end(), std::uint32_t{0});
  // Leaves sit at n to 2n-1 with parents below them, filled from the back so that both children
  // exist first. For byLower_ 1, 2, 0, nodes 2 and 1 both hold position 2, where entry 0 stands.
  for (std::size_t node = n; node-- > 1;) {
    const std::uint32_t left = least_[2 * node], right = least_[2 * node + 1];
    least_[node] = byLower_[left] <= byLower_[right] ? left : right;
  }
}

// Needs from < to, since best starts at from. Climbs from the leaves and takes a node where its
// parent would reach outside the range, so at most two are read per level.
std::size_t folderListing::leastIn(std::size_t from, std::size_t to) const {
  const std::size_t n = byLower_.size();
  std::size_t best = from;
  const auto take = [&](std::uint32_t at) {
    if (byLower_[at] < byLower_[best]) best = at;
  };
  for (std::size_t l = from + n, r = to + n; l < r; l /= 2, r /= 2) {
    if (l % 2 == 1) take(least_[l++]);
    if (r % 2 == 1) take(least_[--r]);
  }
  return best;
}

std::vector<const folderEntry*> folderListing::firstMatching(std::string_view lowerPrefix, bool hidden,
                                                             std::size_t limit) const {
  // The positions in byLower_ of the names beginning with `prefix`, from `from` on.
  const auto rangeOf = [this](std::string_view prefix, std::size_t from) {
    const auto first = std::lower_bound(byLower_.begin() + static_cast<std::ptrdiff_t>(from), byLower_.end(), prefix,
                                        [this](std::uint32_t at, std::string_view key) { return lowered_[at] < key; });
    // Names sharing a prefix stand together in sorted order, so the range's end can be found by
    // halving too.
    const auto last = std::partition_point(first, byLower_.end(),
                                           [&](std::uint32_t at) { return lowered_[at].starts_with(prefix); });
    return std::pair<std::size_t, std::size_t>(first - byLower_.begin(), last - byLower_.begin());
  };
  const auto [from, to] = rangeOf(lowerPrefix, 0);

  // Each span is a range of byLower_ with the position of its least entry
  // index: the next row is the least of all spans' leasts.
  struct span {
    std::uint32_t entry;
    std::size_t from, at, to;
    bool operator>(const span& other) const { return entry > other.entry; }
  };
  std::priority_queue<span, std::vector<span>, std::greater<>> spans;
  const auto push = [&](std::size_t a, std::size_t b) {
    if (a >= b) return;
    const std::size_t at = leastIn(a, b);
    spans.push({byLower_[at], a, at, b});
  };
  if (hidden) {
    push(from, to);
  } else {
    // Names starting with a dot form one range, so cutting it out leaves at most two pieces. With
    // prefix ".g" both are empty, and nothing is returned unless hidden is set.
    const auto [dotFrom, dotTo] = rangeOf(".", 0);
    push(from, std::min(to, dotFrom));
    push(std::max(from, dotTo), to);
  }

  std::vector<const folderEntry*> out;
  while (!spans.empty() && out.size() < limit) {
    const span next = spans.top();
    spans.pop();
    out.push_back(&entries_[next.entry]);
    // The span splits around the taken position. Each row adds at most two spans, so the work
    // grows with limit rather than with the number of matches.
    push(next.from, next.at);
    push(next.at + 1, next.to);
  }
  return out;
}

}  // namespace ozmira::tui
