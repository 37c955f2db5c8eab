/*
 * Turns the arguments of an edit or write call into the diff lines and the short summary shown for
 * it. Edits are read one at a time from the packed arguments, each pair of texts is split into
 * line views, and the lines common to both ends are set aside, leaving the middle as the change.
 * The drawn hunk, its line count and the change stats share that split and comparison, which keeps
 * them in agreement. Patches are cut to a fixed length, with a last line telling how many lines
 * were folded.
 */
#include "tui/timeline/tool_patch.h"

#include <algorithm>

#include "base/format.h"
#include "tui/kit/json_text.h"
#include "tui/timeline/timeline_values.h"

namespace ozmira::tui {
namespace {

// The two file header lines count towards this limit, but the fold line comes on top of it, so a
// cut patch has 101 lines.
constexpr int kPatchLines = 100;
constexpr size_t kContextLines = 3;

// prefix + suffix is at most the length of the shorter side, so the callers can subtract both from
// either size without wrapping below zero.
struct commonEnds {
  size_t prefix = 0;
  size_t suffix = 0;
};

// Lines equal at the start, then at the end among the lines after them.
commonEnds commonLines(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  commonEnds c;
  while (c.prefix < a.size() && c.prefix < b.size() && a[c.prefix] == b[c.prefix]) ++c.prefix;
  // Bounding by what the prefix left keeps a line from being counted twice. For "a", "a" against
  // "a", "a", "a" the prefix is 2 and nothing of the first side remains, so the suffix stays 0 and
  // one line is added.
  while (c.suffix < a.size() - c.prefix && c.suffix < b.size() - c.prefix &&
         a[a.size() - 1 - c.suffix] == b[b.size() - 1 - c.suffix]) {
    ++c.suffix;
  }
  return c;
}

// splitPatchText's lines as views into the text: a CR before each LF is
// left out of its line.
void patchLinesInto(std::string_view text, std::vector<std::string_view>& lines) {
  lines.clear();
  // A text ending in LF leaves start at its size and the loop stops, so no empty last line
  // appears. A last piece without LF is taken as it is, a trailing CR included.
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
}

// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> patchLines(std::string_view text) {
  std::vector<std::string_view> lines;
  patchLinesInto(text, lines);
  return lines;
}

using Kind = base::json::PackedMembers::Kind;

// anyText of the member, a text read where it lies.
std::string textOf(const base::json::PackedMembers& object, std::string_view key) {
  const auto member = object.find(key);
  if (!member) return {};
  // Trimming takes the indentation of a text's first line and its trailing line breaks with it,
  // before any comparison is made.
  if (member->kind == Kind::Text) return std::string(base::trimSpace(member->bytes));
  return anyText(member->value());
}

// The *_text names win over the *_string ones, but a blank old_text is trimmed to empty and so
// gives way to old_string.
timelineEdit editOf(const base::json::PackedMembers& object) {
  return {firstNonEmpty({textOf(object, "old_text"), textOf(object, "old_string")}),
          firstNonEmpty({textOf(object, "new_text"), textOf(object, "new_string")}),
          anyInt(object.value("line_number"))};
}

bool isObject(const base::json::PackedMembers::Member& entry) { return entry.kind == Kind::Object; }

// The object entries of the "edits" list, as timelineEdits takes them.
size_t listedEdits(const base::json::PackedMembers& args) {
  const auto list = args.array("edits");
  return list ? static_cast<size_t>(std::count_if(list->begin(), list->end(), isObject)) : 0;
}

// Calls `take` with each edit timelineEdits lists, one at a time: a patch
// may hold a hundred thousand.
template <typename Take>
void eachTimelineEdit(const base::json::PackedMembers& args, Take take) {
  bool any = false;
  if (const auto list = args.array("edits")) {
    for (const auto& entry : *list) {
      if (!isObject(entry)) continue;
      // Each edit is handed over as a temporary; a callback that wants to keep it has to move or
      // copy it.
      take(editOf(entry.members()));
      any = true;
    }
  }
  // One object in the list is enough to shut out the top-level texts, even an object with no
  // members. The top level counts as an edit just when one of its texts is not empty; a line
  // number alone does not make one.
  if (any) return;
  timelineEdit top = editOf(args);
  if (!top.oldText.empty() || !top.newText.empty()) take(std::move(top));
}

std::string patchFileName(const base::json::PackedMembers& args) {
  std::string name = compactTimelinePath(textOf(args, "path"));
  return name.empty() ? "file" : name;
}

}  // namespace

std::vector<std::string> splitPatchText(std::string_view text) {
  const std::vector<std::string_view> views = patchLines(text);
  return {views.begin(), views.end()};
}

// With 3 lines, a maximum of 2 and 4 counted, 2 are kept and 3 + 4 - 2 = 5 are folded. If fewer
// lines than the maximum are given, all stay and just the counted ones are folded.
std::vector<std::string> limitTimelineLines(std::vector<std::string> lines, int maximum, size_t counted) {
  if (maximum < 1 || lines.size() + counted <= static_cast<size_t>(maximum)) return lines;
  const size_t shown = std::min(lines.size(), static_cast<size_t>(maximum));
  const size_t folded = lines.size() + counted - shown;
  lines.resize(shown);
  lines.push_back("... " + std::to_string(folded) + " more line(s) folded");
  return lines;
}

std::vector<timelineEdit> timelineEdits(const base::json::PackedMembers& args) {
  std::vector<timelineEdit> edits;
  eachTimelineEdit(args, [&](timelineEdit edit) { edits.push_back(std::move(edit)); });
  return edits;
}

std::string timelineEditHunkHeader(int hunk, std::string_view oldText, std::string_view newText, int64_t lineNumber) {
  std::string line = lineNumber > 0 ? "L" + std::to_string(lineNumber) + " " : "";
  // These are the sizes of both whole texts, not of the changed middle: two lines that differ in
  // the second give -2 +2 here and -1 +1 in the stats.
  return "@@ " + line + "hunk " + std::to_string(hunk) + "  -" + std::to_string(patchLines(oldText).size()) +
         " +" + std::to_string(patchLines(newText).size()) + " @@";
}

// The line number plays no part in the result.
std::string timelineEditStats(std::string_view oldText, std::string_view newText, int64_t) {
  const auto a = patchLines(oldText);
  const auto b = patchLines(newText);
  const commonEnds c = commonLines(a, b);
  const size_t removed = a.size() - c.prefix - c.suffix;
  const size_t added = b.size() - c.prefix - c.suffix;
  if (removed == 0 && added == 0) return {};
  return "-" + std::to_string(removed) + " +" + std::to_string(added);
}

size_t timelineReplacementPatchLines(std::string_view oldText, std::string_view newText) {
  // Counted for every hunk of a patch past its shown lines: the lines'
  // room is kept from one call to the next.
  thread_local std::vector<std::string_view> a, b;
  // The views left from the last call may point at texts that are gone. Refilling clears them
  // first, so this must stay ahead of any reading.
  patchLinesInto(oldText, a);
  patchLinesInto(newText, b);
  const commonEnds c = commonLines(a, b);
  const size_t lines = std::min(c.prefix, kContextLines) + (a.size() - c.prefix - c.suffix) +
                       (b.size() - c.prefix - c.suffix) + std::min(c.suffix, kContextLines);
  // The minimum of 1 stands for the "(no textual change)" line. This sum has to follow
  // timelineReplacementPatch in every case, or the fold line reports a wrong number.
  return std::max<size_t>(lines, 1);
}

std::vector<std::string> timelineReplacementPatch(std::string_view oldText, std::string_view newText) {
  const auto a = patchLines(oldText);
  const auto b = patchLines(newText);
  const commonEnds c = commonLines(a, b);
  std::vector<std::string> out;
  auto marked = [&](char mark, std::string_view line) { out.push_back(mark + std::string(line)); };
  // Starts three lines before the change: with a prefix of 5, indexes 2 to 4 are drawn. Equal
  // texts are all prefix, so their last three lines at most appear as context.
  for (size_t i = c.prefix - std::min(c.prefix, kContextLines); i < c.prefix; ++i) marked(' ', a[i]);
  for (size_t i = c.prefix; i < a.size() - c.suffix; ++i) marked('-', a[i]);
  for (size_t i = c.prefix; i < b.size() - c.suffix; ++i) marked('+', b[i]);
  const size_t suffixStart = a.size() - c.suffix;
  for (size_t i = 0; i < std::min(c.suffix, kContextLines); ++i) marked(' ', a[suffixStart + i]);
  if (out.empty()) out.push_back(" (no textual change)");
  return out;
}

std::vector<std::string> timelineEditPatch(const base::json::PackedMembers& args) {
  const std::string name = patchFileName(args);
  std::vector<std::string> lines{"--- a/" + name, "+++ b/" + name};
  // Hunks past the lines shown are only counted for the fold line.
  size_t unshown = 0;
  int hunk = 0;
  eachTimelineEdit(args, [&](const timelineEdit& edit) {
    ++hunk;
    // Once past the limit, lines stops growing, so every later hunk is counted and comes after the
    // drawn ones. The hunk that crosses the limit is drawn whole and cut at the end.
    if (lines.size() > static_cast<size_t>(kPatchLines)) {
      // The 1 is the hunk's header line.
      unshown += 1 + timelineReplacementPatchLines(edit.oldText, edit.newText);
      return;
    }
    lines.push_back(timelineEditHunkHeader(hunk, edit.oldText, edit.newText, edit.lineNumber));
    for (auto& line : timelineReplacementPatch(edit.oldText, edit.newText)) lines.push_back(std::move(line));
  });
  if (hunk == 0) return {};
  return limitTimelineLines(std::move(lines), kPatchLines, unshown);
}

std::vector<std::string> timelineWritePatch(const base::json::PackedMembers& args, const protocol::Node* result) {
  const std::string name = patchFileName(args);
  std::string oldSide = "/dev/null";
  if (anyBool(args.value("append"))) oldSide = "a/" + name;
  // Without a result object the append flag alone decides. A result with any action but "created",
  // or with none, means the file was there before; "created" does not undo what append has set.
  if (result) {
    const base::json::Value& data = valueAt(result->Content, "data");
    if (data.is_object()) {
      const auto action = data.find("action");
      if (action == data.end() || anyText(*action) != "created") oldSide = "a/" + name;
    }
  }
  std::vector<std::string> lines{"--- " + oldSide, "+++ b/" + name, "@@ write @@"};
  for (const auto& line : splitPatchText(textOf(args, "content"))) lines.push_back("+" + line);
  return limitTimelineLines(std::move(lines), kPatchLines);
}

std::string timelineEditSummary(const base::json::PackedMembers& args) {
  const std::string path = compactTimelinePath(textOf(args, "path"));
  std::vector<std::string> parts;
  if (!path.empty()) parts.push_back(path);
  // Many edits are only counted.
  if (const size_t listed = listedEdits(args); listed > 1) {
    // Here the list has one object at most, so timelineEdits gives one edit or none, the top-level
    // texts included.
    parts.push_back(std::to_string(listed) + " hunks");
  } else if (const auto edits = timelineEdits(args); edits.size() == 1) {
    if (edits[0].lineNumber > 0) parts.push_back("L" + std::to_string(edits[0].lineNumber));
    if (std::string stats = timelineEditStats(edits[0].oldText, edits[0].newText, edits[0].lineNumber);
        !stats.empty()) {
      parts.push_back(std::move(stats));
    }
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "  " : "") + parts[i];
  return out;
}

}  // namespace ozmira::tui
