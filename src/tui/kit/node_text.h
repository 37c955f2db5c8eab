#pragma once

// The plain text of a conversation node, for the timeline, the activity
// panel and copying. Results are sanitised (tabs and line feeds kept).

#include <string>
#include <string_view>

#include "base/json.h"
#include "protocol/records.h"

namespace ozmira::tui {

// The text of a node's content: the first text under "text", "content",
// "message", "response", "output", "full_text", else the text inside an
// object under "visible_payload", "payload" or "raw_data". Read in place: a
// view into `content`, which must outlive it.
std::string_view nodeTextView(const base::json::PackedMembers& content);

// The readable body of a thinking node: wrapper tags, payload tags and tool
// call blocks removed, the bodies of <thinking> blocks kept, a JSON object
// reduced to its text.
std::string cleanThinkingText(std::string_view text);

// The plain text of a node by its type (system events, summaries, thinking,
// tool calls and results, messages), sanitised for display.
std::string nodeTextFromNode(const protocol::Node& node);
// nodeTextFromNode before sanitising: a view into the node's content where
// the text stands there as it is (a message's), else built in `built`.
std::string_view rawNodeText(const protocol::Node& node, std::string& built);
// Whether nodeTextFromNode(node) is blank, mostly told without sanitising
// or copying the text.
bool blankNodeText(const protocol::Node& node);

}  // namespace ozmira::tui
