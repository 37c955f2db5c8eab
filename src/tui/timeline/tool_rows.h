#pragma once

// One tool invocation as a timeline row: a status glyph, its label, a
// one-line summary of its arguments and a toggle word; expanded, its patch
// or input, then its result or error, or a waiting line while it runs.

#include <string>
#include <string_view>
#include <vector>

#include "text/color.h"
#include "text/style.h"
#include "tui/timeline/timeline_units.h"
#include "tui/timeline/view_mode.h"

namespace ozmira::tui {

// A renderer's lines and its click targets, counted from its first line.
struct timelineLines {
  std::vector<std::string> lines;
  std::vector<relativeTimelineHit> hits;
};

// Text from the runtime made fit for one row: sanitised, line breaks made
// blanks, tabs expanded.
std::string timelineRowText(std::string_view text);

// Indent, the bar (accent when focused), a blank, the content cut to fit.
std::string timelineToolLine(std::string_view content, int width, int depth, bool focused);
// Indent, the border bar, a blank, the text cut to the room and styled;
// with fill, padded to the room so a background covers the line.
std::string timelineToolDetailLineStyled(std::string_view text, int width, int depth, bool fill,
                                         const text::Style& style);
std::string timelineToolDetailLine(std::string_view text, int width, int depth, text::Color color);
std::string timelineToolDetailLabel(std::string_view label, int width, int depth);
// A patch line coloured by its first characters.
std::string timelineToolPatchLine(std::string_view line, int width, int depth);

std::string timelineToolLabel(const timelineTool& tool);
std::string timelineToolSummary(const timelineTool& tool);
std::string timelineReadRange(const base::json::PackedMembers& args);
std::vector<std::string> timelineToolArgumentDetails(const timelineTool& tool);
std::vector<std::string> timelineToolPatch(const timelineTool& tool);

// The status of a tool: spinner and "running" without a result, "!" and
// "failed" for a failed one, "✓" and "result" otherwise.
struct timelineToolState {
  std::string glyph;
  text::Color color;
  std::string word;
};
timelineToolState timelineToolStatus(const timelineTool& tool, std::string_view glyph);

std::vector<std::string> renderTimelineToolDetails(int width, int depth, std::string_view glyph,
                                                   const timelineTool& tool);
// The header and, when expanded, the details; one hit over all of it.
timelineLines renderTimelineTool(int width, int depth, bool expanded, std::string_view focusKey,
                                 std::string_view glyph, const timelineTool& tool);

}  // namespace ozmira::tui
