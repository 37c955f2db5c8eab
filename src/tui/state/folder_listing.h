#pragma once

// A folder's entries as read once for a palette, kept while the folder
// typed stays the same. Finding the first rows whose names begin with a
// prefix costs the rows found (times the log of the folder's size), not a
// walk over the whole folder, so a key typed into a huge folder is as quick
// as into a small one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ozmira::tui {

struct folderEntry {
  std::string name;
  bool directory = false;  // a folder itself; a link to one counts as a file

  bool operator==(const folderEntry&) const = default;
};

class folderListing {
 public:
  folderListing() = default;
  // The folder's path and its entries in any order; they are kept sorted
  // by name byte-wise.
  folderListing(std::string folder, std::vector<folderEntry> entries);

  const std::string& folder() const { return folder_; }
  const std::vector<folderEntry>& entries() const { return entries_; }

  // At most `limit` entries in name order whose lower-cased names (by
  // Unicode) begin with `lowerPrefix`; those beginning with "." only when
  // `hidden` is set.
  std::vector<const folderEntry*> firstMatching(std::string_view lowerPrefix, bool hidden, std::size_t limit) const;

 private:
  // The position in byLower_ of the least entry index over [from, to).
  std::size_t leastIn(std::size_t from, std::size_t to) const;

  std::string folder_;
  std::vector<folderEntry> entries_;  // sorted by name
  std::vector<std::string> lowered_;  // entries_' names lower-cased, by the same index
  // Entry indices sorted by lower-cased name: a prefix selects a range of
  // it, whose least indices are the rows in name order.
  std::vector<std::uint32_t> byLower_;
  // A segment tree over byLower_: leaf n + i holds position i, every inner
  // node the position of the least entry index below it.
  std::vector<std::uint32_t> least_;
};

}  // namespace ozmira::tui
