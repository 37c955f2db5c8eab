#pragma once

// The rows of the activity panel: every thinking block, message, summary
// and system event of a chain as one row, each tool call merged with its
// result, with the whole text of the entry for reading and copying.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.h"
#include "text/color.h"

namespace ozmira::tui {

struct activityEntry {
  std::string Key;      // the node key of the row's first node
  std::string Kind;     // "tool", else the node's type
  std::string Title;
  std::string Summary;  // one line
  std::string Details;  // the whole text, never cut
  std::string Status;   // "running", "success", "error", "info", "complete", "input"
  int64_t Sequence = 0;

  bool operator==(const activityEntry&) const = default;
};

struct activityTitle {
  std::string Title;
  std::string Status;

  bool operator==(const activityTitle&) const = default;
};

// The title and status of a node that is no tool node, by its type and,
// for system nodes, its event.
activityTitle activityNodeTitle(const protocol::Node& node);

// The rows of the nodes in their order: nodes without text make none, a
// result joins the row of the call with its call id. With a filter, only
// the rows whose kind, title, summary, details, status or sequence hold it,
// ignoring case.
std::vector<activityEntry> activityEntriesFor(const std::vector<protocol::Node>& nodes, std::string_view filter);

// The glyph a row is listed with, and its colour; a running tool shows the
// spinner's glyph.
struct activityMark {
  std::string glyph;
  text::Color color;
};
activityMark activityMarker(const activityEntry& entry, std::string_view spinner);

}  // namespace ozmira::tui
