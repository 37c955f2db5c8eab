#pragma once

// The activity panel's rows, kept between frames so that a redraw, a tick
// or a key costs what the panel shows rather than what the chain holds.
//
// Each node's part of the rows (activityPartOf) is worked out once per
// node version (its stamp). Nodes added at the end are joined to the kept
// rows as they come; any other change joins the kept parts again, keeping
// every row whose nodes are the same versions as before. A search reads
// the rows' texts where they are, ignoring case as it goes (activityFind):
// no row's text is copied or lower-cased for it, and a query found early
// in a row reads no further. Each row remembers, for the last few queries,
// where the query first occurs in it (or that it does not): a query
// extending one goes on from there, one typed again (an erased character)
// is answered from what is kept. The detail pane last drawn is kept while
// its row and size stay.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "protocol/records.h"
#include "tui/timeline/activity_entries.h"

namespace ozmira::tui {

// Rows in their order; valid until the cache that gave them is asked again.
class activityRowList {
 public:
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const activityEntry& operator[](size_t i) const { return *rows_[i]; }
  const std::shared_ptr<const activityEntry>& shared(size_t i) const { return rows_[i]; }

 private:
  friend class activityRowCache;
  std::vector<std::shared_ptr<const activityEntry>> rows_;
};

class activityRowCache {
 public:
  // activityEntriesFor(nodes, filter), for the nodes of the chain with this
  // id, one stamp per node.
  const activityRowList& rows(std::string_view chainID, const std::vector<protocol::Node>& nodes,
                              const std::vector<uint64_t>& stamps, std::string_view filter);
  // activityDetailLines of a row, kept while the row, the width and the
  // height stay the same.
  const std::vector<std::string>& detailLines(const std::shared_ptr<const activityEntry>& row, int width, int height);

 private:
  static constexpr size_t kQueries = 8;
  static constexpr int64_t kUnknown = -2;
  static constexpr int64_t kAbsent = -1;

  struct row {
    std::shared_ptr<const activityEntry> entry;
    std::vector<uint64_t> stamps;  // of its first node, then of each result joined to it
    std::array<int64_t, kQueries> found;  // per kept query: where it first occurs, or kAbsent or kUnknown

    row() { found.fill(kUnknown); }
  };

  // Brings the rows up to the nodes; false when nothing changed.
  bool refresh(std::string_view chainID, const std::vector<protocol::Node>& nodes, const std::vector<uint64_t>& stamps);
  // The part of the node at `at`, from the kept parts when its stamp is known.
  std::shared_ptr<const activityPart> partAt(const std::vector<protocol::Node>& nodes,
                                             const std::vector<uint64_t>& stamps, size_t at);
  // Joins one node to the rows as activityEntriesFor does; a result that
  // joins a call's row leaves that row's entry to be made again, unless
  // `make` asks for it at once.
  void join(const std::shared_ptr<const activityPart>& part, uint64_t stamp, bool make);
  // The row's entry from its nodes' parts.
  void make(row& r) const;
  // Joins every node again, keeping the rows of the same nodes' versions.
  void joinAgain(const std::vector<protocol::Node>& nodes, const std::vector<uint64_t>& stamps);
  // Whether the row holds the query kept in `slot`. A row that does not
  // know yet looks, from where the query it extends (in slot `extended`)
  // was found in it; `fresh` asks every row to look again.
  bool holds(row& r, const std::string& query, size_t slot, bool fresh, std::optional<size_t> extended);
  // The slot the query is kept in, taken from the query used longest ago
  // when it is new; true when new.
  std::pair<size_t, bool> slotFor(const std::string& query);
  // The slot of the longest kept query that this one extends.
  std::optional<size_t> extendedSlot(const std::string& query) const;

  std::string chainID_;
  std::vector<uint64_t> stamps_;
  std::unordered_map<uint64_t, std::shared_ptr<const activityPart>> parts_;
  std::vector<row> rows_;
  std::unordered_map<std::string, size_t> calls_;  // call id to the row of its latest call

  std::array<std::string, kQueries> queries_;
  std::array<uint64_t, kQueries> queryUse_{};
  uint64_t uses_ = 0;

  struct pane {
    std::shared_ptr<const activityEntry> row;
    int width = 0;
    int height = 0;
    std::vector<std::string> lines;
  };
  pane pane_;

  // The last answer, for the rows as they were and the query given.
  bool answered_ = false;
  std::string answeredQuery_;
  activityRowList answer_;
};

}  // namespace ozmira::tui
