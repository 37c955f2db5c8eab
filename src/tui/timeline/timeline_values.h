#pragma once

// Small text and value readers every timeline renderer shares: loose
// conversion of the runtime's free JSON values, node keys, meta and clock,
// short paths, first lines and the folded display text of a node.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "protocol/records.h"

namespace ozmira::tui {

// Empty for null; a text trimmed; booleans "true"/"false"; numbers in their
// shortest form (exponent form from a million up and below 0.0001:
// "1e+06"); a list as "[a b]" of its elements in the same form (texts
// unquoted, null as "<nil>"); an object as "map[k:v ...]" by key; trimmed.
std::string anyText(const base::json::Value& value);
// A boolean as it is; a text true when it reads "true" in any case.
bool anyBool(const base::json::Value& value);
// Integers as they are; other numbers truncated toward zero and clamped to
// the 64-bit range (NaN and infinities give 0); a text's leading signed
// digits (clamped, 0 when none); everything else 0.
int64_t anyInt(const base::json::Value& value);
// The entries trimmed, blank ones dropped.
std::vector<std::string> nonEmptyStrings(const std::vector<std::string>& values);

// The node's ID, or "chain:sequence" when it has none.
std::string activityNodeKey(const protocol::Node& node);

// "HH:MM" in local time of the node's creation time (RFC 3339, or a date
// and time joined by "T" or a blank read as UTC); empty when unreadable.
std::string timelineNodeClock(const protocol::Node& node);
// The clock (when known), the short chain id and the sequence, joined by
// " · ".
std::string timelineNodeMeta(const protocol::Node& node);

// The last directory and the base name of a path ("pkg/file.go"), the base
// name alone directly under the root or without a directory; empty for the
// root and for a blank path.
std::string compactTimelinePath(std::string_view path);

// The first line of a text, sanitised and trimmed, clipped to 180 cells.
std::string firstLine(std::string_view text);
// firstLine of a text sanitizeDisplayText already gave: not sanitised again.
std::string firstLineOfSanitized(std::string_view safe);

// The result text of a tool result: "result", "output", "error", else the
// compact JSON of "data"; trimmed and sanitised.
std::string toolResultText(const protocol::Node& node);

// The node's display text, sanitised; a system text of more than 900
// characters, a thinking text past 1400, a tool call past 700 or a tool
// result past 900 is clipped there and followed by a line that points to
// the activity panel.
std::string timelineNodeText(const protocol::Node& node);
// timelineNodeText as a view: into the node's content where its text is
// shown as it stands, else into `kept`, which then holds timelineNodeText.
// A message of megabytes is so drawn without being copied first.
std::string_view timelineNodeTextView(const protocol::Node& node, std::string& kept);
// Whether timelineNodeText(node) is blank, mostly told without sanitising
// the text.
bool timelineNodeBlank(const protocol::Node& node);

}  // namespace ozmira::tui
