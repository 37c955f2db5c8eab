#pragma once

// The timeline entries that are not tools: user and agent messages, runs of
// thinking, context-compression summaries, system events and the completion
// notices of background commands.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.h"
#include "tui/timeline/markdown_pieces.h"
#include "tui/timeline/tool_rows.h"

namespace ozmira::tui {

// "system:" and the node key.
std::string systemTimelineKey(const protocol::Node& node);
// "nodes S-E · N folded" from the span values of content or metadata.
std::string timelineSummarySpan(const protocol::Node& node);
// The chain a user message was routed from, or "".
std::string routedFromChain(const protocol::Node& node);
// Lines of a trimmed text (CR LF as one break); 0 for an empty one.
int messageLineCount(std::string_view text);

// A header row and one markdown line per body line; thinking is never
// folded and has no hit.
std::vector<std::string> renderTimelineThoughts(const std::vector<protocol::Node>& thoughts, int width);
// The header row of a run of `count` thoughts from its first to its last.
std::string renderTimelineThoughtsHeader(const protocol::Node& first, const protocol::Node& last, size_t count,
                                        int width);
// Appends the rows of one thought of a run: a bar row before each thought
// but the first, then its markdown lines; nothing for a blank thought.
void renderTimelineThought(const protocol::Node& thought, bool first, int width, std::vector<std::string>& out);
timelineLines renderTimelineSummaryNode(int width, const std::map<std::string, bool>& expanded,
                                        std::string_view focusKey, const protocol::Node& node);
timelineLines renderSystemTimelineNode(int width, const std::map<std::string, bool>& expanded,
                                       std::string_view focusKey, const protocol::Node& node);
timelineLines renderCommandCompleteTimelineNode(int width, const std::map<std::string, bool>& expanded,
                                                std::string_view focusKey, const protocol::Node& node);
std::vector<std::string> renderRegularTimelineNode(int width, const protocol::Node& node);
// Piece `piece` of renderRegularTimelineNode, for the node's text cut into
// `pieces`: the header row before the first piece's lines.
std::vector<std::string> renderRegularTimelinePiece(int width, const protocol::Node& node,
                                                    const markdownPieces& pieces, size_t piece);
// Whether renderRegularTimelinePiece draws the piece without first working
// through the pieces before it, and that work, until `until` (markdownPieces'
// ready and prepare at the width the piece is drawn at).
bool regularTimelinePieceReady(int width, const markdownPieces& pieces, size_t piece);
void prepareRegularTimelinePiece(int width, const markdownPieces& pieces, size_t piece,
                                 markdownPieces::clock::time_point until);

}  // namespace ozmira::tui
