/*
 * Draws one tool call as framed, coloured lines. renderTimelineTool builds a header from the
 * status, label and summary and, when expanded, appends the lines of renderTimelineToolDetails one
 * level deeper. The details prefer a patch over the plain arguments and then add a waiting, result
 * or error section. Summaries, patches and argument lines are handed on as raw text and go through
 * timelineRowText just before they are styled. The one state that outlives a call is the
 * per-thread patch kept in timelineToolPatch.
 */
#include "tui/timeline/tool_rows.h"

#include <algorithm>
#include <iterator>

#include "base/format.h"
#include "text/lines.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"
#include "tui/kit/palette.h"
#include "tui/timeline/timeline_values.h"
#include "tui/timeline/tool_patch.h"

namespace ozmira::tui {
namespace {

// Limits on content lines, not counting the section label or the fold line: 30 input lines show as
// 24 and one that says 6 more are folded.
constexpr int kInputLines = 24;
constexpr int kResultLines = 120;

// Two blanks a level. A negative depth counts as 0, since cast to size_t it would ask for a huge
// string.
std::string indentOf(int depth) { return std::string(static_cast<size_t>(std::max(depth, 0)) * 2, ' '); }

// A missing key reads as empty text, which the fallback chains below rely on to move to the next
// candidate.
std::string arg(const timelineTool& tool, std::string_view key) { return anyText(tool.Args.members.value(key)); }

// Without arguments this is empty rather than "{}", so that summaries fall through to the tool's
// name and the details leave out the INPUT section.
std::string compactArgs(const timelineTool& tool) {
  return tool.Args.members.empty() ? std::string() : compactJSON(tool.Args.members);
}

std::string compactTimelineArgs(const timelineTool& tool) { return firstLine(compactArgs(tool)); }

// Empty parts are dropped before joining, so a read with a range but no path starts with the range
// and not with a gap.
std::string joinTwoBlanks(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : nonEmptyStrings(parts)) out += (out.empty() ? "" : "  ") + p;
  return std::string(base::trimSpace(out));
}

std::vector<std::string> linesOf(std::string_view text) {
  std::string unified;
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops the "\r" of a "\r\n" pair alone. A lone "\r" stays in its line and is left to the
    // sanitising in timelineToolDetailLineStyled.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    unified += text[i];
  }
  std::vector<std::string> out;
  for (std::string_view line : text::splitLines(unified)) out.emplace_back(line);
  return out;
}

}  // namespace

std::string timelineRowText(std::string_view text) { return expandTabs(sanitizeLabelText(text)); }

// The content arrives styled and is not sanitised here, so callers must pass outside text through
// timelineRowText first.
std::string timelineToolLine(std::string_view content, int width, int depth, bool focused) {
  const std::string indent = indentOf(depth);
  const std::string bar = text::Style().foreground(focused ? colorAccent : colorBorder).render("│");
  // Bar and blank take two cells and the third keeps the last cell of the row free: width 20 at
  // depth 1 leaves 20 - 2 - 3 = 15. The indent is plain blanks, so its byte count is its width.
  const int room = std::max(4, width - static_cast<int>(indent.size()) - 3);
  // The room never falls below 4, so on a very narrow screen the line can exceed the width;
  // maxWidth makes the final cut.
  return text::Style().maxWidth(width).render(indent + bar + " " + text::truncate(content, room, "..."));
}

std::string timelineToolDetailLineStyled(std::string_view text, int width, int depth, bool fill,
                                         const text::Style& style) {
  const std::string prefix = indentOf(depth) + text::Style().foreground(colorBorder).render("│") + " ";
  // Measured in cells, because the prefix holds colour escapes and a multi-byte bar that its byte
  // size would count.
  const int room = std::max(4, width - text::stringWidth(prefix));
  std::string body = text::truncate(timelineRowText(text), room, "...");
  // The padding goes in before the style is applied, otherwise the background would end with the
  // text.
  if (fill) body.append(static_cast<size_t>(std::max(0, room - text::stringWidth(body))), ' ');
  return text::Style().maxWidth(width).render(prefix + style.render(body));
}

std::string timelineToolDetailLine(std::string_view text, int width, int depth, text::Color color) {
  return timelineToolDetailLineStyled(text, width, depth, false, text::Style().foreground(color));
}

std::string timelineToolDetailLabel(std::string_view label, int width, int depth) {
  // The label is ours, already styled: framed without sanitising it again.
  const std::string prefix = indentOf(depth) + text::Style().foreground(colorBorder).render("│") + " ";
  const int room = std::max(4, width - text::stringWidth(prefix));
  const std::string styled = text::Style().foreground(colorDim).bold(true).render(label);
  return text::Style().maxWidth(width).render(prefix + text::truncate(styled, room, "..."));
}

std::string timelineToolPatchLine(std::string_view line, int width, int depth) {
  // Tested ahead of the single signs, as a header starts with them too. The choice rests on the
  // text alone: a removed line whose own text is "---x" arrives as "----x" and is coloured as a
  // header.
  const bool fileHeader = line.starts_with("---") || line.starts_with("+++");
  if (line.starts_with("+") && !fileHeader) {
    return timelineToolDetailLineStyled(line, width, depth, true,
                                        text::Style().foreground(colorText).background(colorGreenBackground));
  }
  if (line.starts_with("-") && !fileHeader) {
    return timelineToolDetailLineStyled(line, width, depth, true,
                                        text::Style().foreground(colorText).background(colorRedBackground));
  }
  if (line.starts_with("@@")) return timelineToolDetailLine(line, width, depth, colorPurple);
  if (fileHeader) return timelineToolDetailLine(line, width, depth, colorBlue);
  return timelineToolDetailLine(line, width, depth, colorMuted);
}

// Known families have fixed labels whatever the tool's name; others show their name in upper case,
// "web_lookup" as "WEB LOOKUP". A name with nothing left after trimming becomes "TOOL".
std::string timelineToolLabel(const timelineTool& tool) {
  if (tool.Family == "edit") return "EDIT";
  if (tool.Family == "read") return "READ";
  if (tool.Family == "write") return "WRITE";
  if (tool.Family == "terminal") return "TERMINAL";
  // Made safe before "_" becomes a blank: an escape such as "ESC _" would
  // otherwise turn into one whose payload is left as text.
  std::string name = sanitizeLabelText(tool.Name);
  std::replace(name.begin(), name.end(), '_', ' ');
  name = std::string(base::trimSpace(name));
  if (name.empty()) return "TOOL";
  return base::toUpper(name);
}

// Lines win over characters, and start_line over offset. An end of 9 alone gives "L1-9", an offset
// of 10 with a limit of 20 "L10 +20", and without the limit "L10+". A limit alone gives nothing.
std::string timelineReadRange(const base::json::PackedMembers& args) {
  auto value = [&](std::string_view key) { return anyText(args.value(key)); };
  std::string start = value("start_line");
  if (start.empty()) start = value("offset");
  const std::string end = value("end_line");
  if (!start.empty() || !end.empty()) {
    const std::string s = start.empty() ? "1" : start;
    if (!end.empty()) return "L" + s + "-" + end;
    if (std::string limit = value("limit"); !limit.empty()) return "L" + s + " +" + limit;
    return "L" + s + "+";
  }
  const std::string startChar = value("start_char");
  const std::string endChar = value("end_char");
  if (!startChar.empty() || !endChar.empty()) {
    return "chars " + (startChar.empty() ? "0" : startChar) + "-" + (endChar.empty() ? "end" : endChar);
  }
  return {};
}

// The result is raw and may hold escapes; renderTimelineTool sanitises it. Except for a read,
// which may come out empty, each family falls back to the tool's name.
std::string timelineToolSummary(const timelineTool& tool) {
  // The result came before its call, so there are no call details to summarise yet.
  if (tool.Call.NodeType.empty() && tool.Result && !tool.CallID.empty()) return "syncing call details...";
  const std::string& f = tool.Family;
  if (f == "edit") return firstNonEmpty({timelineEditSummary(tool.Args.members), tool.Name});
  if (f == "read") return joinTwoBlanks({compactTimelinePath(arg(tool, "path")), timelineReadRange(tool.Args.members)});
  if (f == "write") return firstNonEmpty({compactTimelinePath(arg(tool, "path")), tool.Name});
  if (f == "fetch") return firstNonEmpty({arg(tool, "url"), compactTimelineArgs(tool), tool.Name});
  if (f == "search") return firstNonEmpty({arg(tool, "query"), compactTimelineArgs(tool), tool.Name});
  if (f == "terminal") {
    const std::string command =
        firstNonEmpty({arg(tool, "command"), arg(tool, "cmd"), arg(tool, "input"), arg(tool, "action")});
    if (!command.empty()) return firstLine(command);
    return firstNonEmpty({compactArgs(tool), tool.Name});
  }
  return firstNonEmpty({compactTimelineArgs(tool), tool.Name});
}

std::vector<std::string> timelineToolArgumentDetails(const timelineTool& tool) {
  // Yields one line even when path and range are both empty, so an expanded read without a patch
  // has an INPUT section.
  if (tool.Family == "read") return {joinTwoBlanks({arg(tool, "path"), timelineReadRange(tool.Args.members)})};
  if (tool.Family == "terminal") {
    // Unlike the summary, "action" is not tried here: such a call lists its whole arguments as
    // JSON.
    const std::string command = firstNonEmpty({arg(tool, "command"), arg(tool, "cmd"), arg(tool, "input")});
    if (!command.empty()) return linesOf(command);
  }
  const std::string json = compactArgs(tool);
  if (json.empty()) return {};
  return linesOf(json);
}

std::vector<std::string> timelineToolPatch(const timelineTool& tool) {
  if (tool.Family == "edit") {
    // A running tool is drawn again on every tick of its spinner, and the
    // patch of an edit of many hunks reads all of them for its fold line:
    // the last such patch is kept with the arguments it was made from.
    constexpr std::ptrdiff_t kKeptPatchHunks = 1000;
    thread_local timelineArgs keptArgs;
    thread_local std::vector<std::string> keptPatch;
    // The empty check covers the time before anything is kept, when a tool without arguments could
    // equal the default ones. The match is on the arguments' content, so different tools with
    // equal arguments share the patch.
    if (!keptArgs.block.empty() && tool.Args.members == keptArgs.members) return keptPatch;
    std::vector<std::string> patch = timelineEditPatch(tool.Args.members);
    const auto edits = tool.Args.members.array("edits");
    // Arguments and patch are replaced together and must stay a pair. Smaller edits are rebuilt on
    // each call and leave the kept pair alone.
    if (edits && std::distance(edits->begin(), edits->end()) >= kKeptPatchHunks) {
      keptArgs = tool.Args;
      keptPatch = patch;
    }
    return patch;
  }
  if (tool.Family == "write") return timelineWritePatch(tool.Args.members, tool.Result ? &*tool.Result : nullptr);
  return {};
}

timelineToolState timelineToolStatus(const timelineTool& tool, std::string_view glyph) {
  // The spinner glyph is used just while there is no result; after that the sign is fixed.
  if (!tool.Result) return {std::string(glyph), colorOrange, "running"};
  if (timelineNodeFailed(*tool.Result)) return {"!", colorRed, "failed"};
  return {"✓", colorGreen, "result"};
}

std::vector<std::string> renderTimelineToolDetails(int width, int depth, std::string_view glyph,
                                                   const timelineTool& tool) {
  std::vector<std::string> out;
  // Decides both sections: a patch replaces INPUT, and after a success it also replaces RESULT.
  const auto patch = timelineToolPatch(tool);
  if (!patch.empty()) {
    out.push_back(timelineToolDetailLabel("PATCH", width, depth));
    for (const auto& line : patch) out.push_back(timelineToolPatchLine(line, width, depth));
  } else if (auto input = timelineToolArgumentDetails(tool); !input.empty()) {
    out.push_back(timelineToolDetailLabel("INPUT", width, depth));
    for (const auto& line : limitTimelineLines(std::move(input), kInputLines)) {
      out.push_back(timelineToolDetailLine(line, width, depth, colorMuted));
    }
  }
  if (!tool.Result) {
    out.push_back(timelineToolDetailLine(std::string(glyph) + " waiting for result...", width, depth, colorOrange));
    return out;
  }
  const bool failed = timelineNodeFailed(*tool.Result);
  // A failed edit goes on, so its error is shown below the patch that was tried.
  if (!failed && !patch.empty()) return out;
  // Falls from the output text to the "data" member as JSON and then to a fixed word, so the
  // section is not left empty. Trimming first keeps outer blank lines from using up the limit.
  std::string result = std::string(base::trimSpace(toolResultText(*tool.Result)));
  if (result.empty()) result = compactJSON(tool.Result->Content.members(), "data");
  if (result.empty()) result = "Completed";
  out.push_back(timelineToolDetailLabel(failed ? "ERROR" : "RESULT", width, depth));
  for (const auto& line : limitTimelineLines(linesOf(result), kResultLines)) {
    out.push_back(timelineToolDetailLine(line, width, depth, failed ? colorRed : colorMuted));
  }
  return out;
}

timelineLines renderTimelineTool(int width, int depth, bool expanded, std::string_view focusKey,
                                 std::string_view glyph, const timelineTool& tool) {
  const timelineToolState state = timelineToolStatus(tool, glyph);
  // Label and summary are sanitised before styling, because doing it to the finished header would
  // also hit the header's own colour escapes.
  const std::string header =
      text::Style().foreground(state.color).bold(true).render(state.glyph + "  " + timelineRowText(timelineToolLabel(tool))) +
      "   " + mutedStyle.render(timelineRowText(timelineToolSummary(tool))) + "   " +
      dimStyle.render(std::string(expanded ? "▾" : "▸") + " " + state.word);
  timelineLines out;
  out.lines.push_back(timelineToolLine(header, width, depth, focusKey == tool.Key));
  if (expanded) {
    for (auto& line : renderTimelineToolDetails(width, depth + 1, glyph, tool)) out.lines.push_back(std::move(line));
  }
  // Both ends are inclusive, so a header with six detail lines is hit on 0 to 6 and a collapsed
  // row on 0 to 0. This must follow the last added line.
  out.hits.push_back({tool.Key, 0, static_cast<int64_t>(out.lines.size()) - 1});
  return out;
}

}  // namespace ozmira::tui
