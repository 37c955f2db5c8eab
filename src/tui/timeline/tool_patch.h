#pragma once

// The patch an edit or a write of a file shows under its tool row, read
// from the tool's arguments alone: a common-prefix and common-suffix diff of
// each replacement, with hunk headers, change counts and context lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_packed.h"
#include "protocol/records.h"

namespace ozmira::tui {

// One replacement within a file; lineNumber 0 or less when unknown.
struct timelineEdit {
  std::string oldText;
  std::string newText;
  int64_t lineNumber = 0;

  bool operator==(const timelineEdit&) const = default;
};

// The lines of a text: CR LF made LF, split at LF, a final empty piece
// dropped; none for an empty text.
std::vector<std::string> splitPatchText(std::string_view text);
// The first `maximum` lines and "... N more line(s) folded" for the rest,
// `counted` lines after them that were only counted included; unchanged
// when they fit or maximum < 1.
std::vector<std::string> limitTimelineLines(std::vector<std::string> lines, int maximum, size_t counted = 0);

// The "edits" list's object entries, else the top-level texts as one edit.
std::vector<timelineEdit> timelineEdits(const base::json::PackedMembers& args);
// "@@ L<line> hunk <n>  -<old lines> +<new lines> @@".
std::string timelineEditHunkHeader(int hunk, std::string_view oldText, std::string_view newText, int64_t lineNumber);
// "-<removed> +<added>" of the changed middle; empty when nothing changed.
std::string timelineEditStats(std::string_view oldText, std::string_view newText, int64_t lineNumber);
// Up to three context lines, the removed and added lines, up to three
// context lines; " (no textual change)" when both texts are empty.
std::vector<std::string> timelineReplacementPatch(std::string_view oldText, std::string_view newText);
// timelineReplacementPatch's line count, without making the lines.
size_t timelineReplacementPatchLines(std::string_view oldText, std::string_view newText);

// File headers and every edit's hunk, at most 100 lines; none without edits.
std::vector<std::string> timelineEditPatch(const base::json::PackedMembers& args);
// File headers, "@@ write @@" and the content as added lines, at most 100.
std::vector<std::string> timelineWritePatch(const base::json::PackedMembers& args, const protocol::Node* result);
// The short path, then "N hunks" or "L<line>" and the change counts.
std::string timelineEditSummary(const base::json::PackedMembers& args);

}  // namespace ozmira::tui
