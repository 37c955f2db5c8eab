#pragma once

// The rows of the activity panel: every thinking block, message, summary
// and system event of a chain as one row, each tool call merged with its
// result, with the whole text of the entry for reading and copying.

#include <cstddef>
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

// What one node gives the rows: nothing for a node without text, else a
// row of its own; a call or a result also names its call id (empty for
// none). A result's row of its own holds its status, summary and text,
// which a call's row takes on when the result joins it.
struct activityPart {
  enum role { none, call, result, other };
  role Role = none;
  std::string CallID;
  activityEntry Entry;
};
activityPart activityPartOf(const protocol::Node& node);

// The call's row after a result of its call id arrived.
void joinActivityResult(activityEntry& row, const activityEntry& result);

// The rows of the nodes in their order: nodes without text make none, a
// result joins the row of the latest call with its call id. With a filter,
// only the rows whose kind, title, summary, details, status or sequence
// hold it, ignoring case.
std::vector<activityEntry> activityEntriesFor(const std::vector<protocol::Node>& nodes, std::string_view filter);

// What a filter looks for: trimmed and lower-cased; empty keeps every row.
std::string activitySearchQuery(std::string_view filter);
// Where a query first occurs in the row's kind, title, summary, details,
// status and sequence joined by blanks, ignoring case: findLowered over
// them from `from`, read in place, so that a search costs no copy of the
// row's text.
size_t activityFind(const activityEntry& row, std::string_view query, size_t from = 0);

// The detail pane's lines for the row: its details (its summary when they
// are blank) in `width` cells and at most `height` lines, a tool's wrapped
// as plain text, any other's drawn as markdown.
std::vector<std::string> activityDetailLines(const activityEntry& row, int width, int height);

// The glyph a row is listed with, and its colour; a running tool shows the
// spinner's glyph.
struct activityMark {
  std::string glyph;
  text::Color color;
};
activityMark activityMarker(const activityEntry& entry, std::string_view spinner);

}  // namespace ozmira::tui
