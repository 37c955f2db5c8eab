/*
 * Turns protocol nodes into styled terminal rows for the part of the timeline that is not tool
 * calls. For system events, the event name selects title, subtitle, preview and body, and most of
 * them then go to one shared renderer that lays them out as fixed or foldable. Foldable entries
 * read their open state from the caller's `expanded` map and return a hit with the same key, which
 * ties a range of rows back to that map. Messages and thoughts return plain rows without hits. A
 * message can also be drawn piece by piece, at the same body width as a whole one.
 */
#include "tui/timeline/timeline_entries.h"

#include <algorithm>

#include "base/format.h"
#include "text/escape.h"
#include "text/lines.h"
#include "text/truncate.h"
#include "text/utf8.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"
#include "tui/kit/labels.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown.h"
#include "tui/timeline/timeline_values.h"
#include "tui/timeline/tool_patch.h"

namespace ozmira::tui {
namespace {

constexpr int kOpenBodyLines = 120;
constexpr int kFixedBodyLines = 2;
// Counted in code points, not bytes, and compared with `>`: 180 characters are still short, 181
// are long.
constexpr size_t kLongTextCharacters = 180;

// A key that is not in the map counts as folded, so a fresh, empty map draws every foldable entry
// closed.
bool isOpen(const std::map<std::string, bool>& expanded, const std::string& key) {
  const auto it = expanded.find(key);
  return it != expanded.end() && it->second;
}

std::string contentText(const protocol::Node& node, std::initializer_list<std::string_view> keys) {
  return firstText(node.Content, keys);
}

// More than two lines or more than 180 characters: shown folded.
bool longText(std::string_view s) { return messageLineCount(s) > 2 || text::codePoints(s) > kLongTextCharacters; }

// The segments of a header: the bold glyph and title, then whichever of the
// others are given, three blanks between two. Every segment but the toggle
// may carry the runtime's text, so each is made fit for one row.
struct header {
  // The order of the members matters: entries fill this struct by position, as glyph, title,
  // color, subtitle, meta, toggle, preview. System events pass "" for the toggle, because
  // renderSystemEntry sets it once it knows the open state.
  std::string glyph, title;
  text::Color color;
  std::string subtitle, meta, toggle, preview;

  std::string render() const {
    // The title is printed as it stands, so a caller that builds one from node data must first
    // make it fit for one row, as regularTimelineHeader does.
    std::string out = text::Style().foreground(color).bold(true).render(glyph + "  " + title);
    if (!subtitle.empty()) out += "   " + mutedStyle.render(timelineRowText(subtitle));
    if (!meta.empty()) out += "   " + dimStyle.render(timelineRowText(meta));
    if (!toggle.empty()) out += "   " + dimStyle.render(toggle);
    if (!preview.empty()) out += "   " + dimStyle.render(timelineRowText(preview));
    return out;
  }
};

std::string toggleSegment(bool open, std::string_view word) {
  return std::string(open ? "▾" : "▸") + " " + std::string(word.empty() ? "details" : word);
}

// The prefix of two blanks, bar and blank takes 4 cells, which is why callers wrap the markdown at
// `width - 4` or less. The final cut to `width` matters on narrow screens, where the wrap width
// has a floor of 8.
std::string bodyLine(std::string_view markdownLine, int width) {
  return text::Style().maxWidth(width).render("  " + text::Style().foreground(colorBorder).render("│") + " " +
                                              std::string(markdownLine));
}

// The markdown lines of an opened body, at most 120.
std::vector<std::string> openBodyLines(std::string_view body, int wrap, text::Color color) {
  // The cap applies after wrapping, so it counts rendered rows: one long source line can use up
  // several of the 120.
  return limitTimelineLines(renderMarkdownLines(body, wrap, color), kOpenBodyLines);
}

// A system entry of the event table: fixed (its body always shown, in two
// lines at most) or foldable (its body shown when open).
struct systemEntry {
  header head;
  std::string body;
  // Read only for fixed entries; an opened foldable body is drawn in colorText whatever stands
  // here.
  text::Color bodyColor = colorMuted;
  bool foldable = false;
  std::string toggleWord;
};

// Lays out one event. A fixed entry gets a header, up to two body rows and no hit, so nothing can
// toggle it. A foldable one gets a header with a toggle, its body only when open, and a hit under
// `key`.
timelineLines renderSystemEntry(systemEntry entry, int width, const std::map<std::string, bool>& expanded,
                                std::string_view focusKey, const std::string& key) {
  timelineLines out;
  // At width 72 the text wraps at 68, leaving room for bodyLine's 4 cells. At width 10 the floor
  // gives 8, and bodyLine cuts the resulting 12 cells back to 10.
  const int wrap = std::max(width - 4, 8);
  if (!entry.foldable) {
    out.lines.push_back(timelineToolLine(entry.head.render(), width, 0, false));
    if (std::string_view(base::trimSpace(entry.body)).empty()) return out;
    const std::string block = renderMarkdownBlock(entry.body, wrap, kFixedBodyLines, entry.bodyColor);
    for (std::string_view line : text::splitLines(block)) {
      // The escapes are stripped first, since a row holding nothing but styling would not look
      // blank. Rows are dropped after the two-line cap, so fewer than two may remain.
      if (base::trimSpace(text::strip(line)).empty()) continue;
      out.lines.push_back(bodyLine(line, width));
    }
    return out;
  }
  const bool open = isOpen(expanded, key);
  entry.head.toggle = toggleSegment(open, entry.toggleWord);
  // Once the body is shown below, a preview of it in the header would only repeat it.
  if (open) entry.head.preview.clear();
  out.lines.push_back(timelineToolLine(entry.head.render(), width, 0, focusKey == key));
  if (open) {
    const std::string_view body = base::trimSpace(entry.body);
    if (!body.empty()) {
      for (const auto& line : openBodyLines(body, wrap, colorText)) out.lines.push_back(bodyLine(line, width));
    }
  }
  // The range runs from the header to the last body row, both included: a folded entry covers 0 to
  // 0, one with three body rows 0 to 3.
  out.hits.push_back({key, 0, static_cast<int64_t>(out.lines.size()) - 1});
  return out;
}

// Empty parts are skipped together with their separator: "go build", "" and "2s" joined by " · "
// give "go build · 2s".
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

}  // namespace

std::string systemTimelineKey(const protocol::Node& node) { return "system:" + activityNodeKey(node); }

// Each of the three values is looked up on its own, in the content first and then in the metadata,
// so they may come from different places. The range needs both ends: 3, 9 and 7 give "nodes 3-9 ·
// 7 folded", while a count of 9 alone gives "9 folded".
std::string timelineSummarySpan(const protocol::Node& node) {
  auto value = [&](std::string_view key) {
    std::string v = anyText(valueAt(node.Content, key));
    return v.empty() ? anyText(valueAt(node.Metadata, key)) : v;
  };
  const std::string start = value("span_start_sequence");
  const std::string end = value("span_end_sequence");
  const std::string count = value("span_node_count");
  std::vector<std::string> parts;
  if (!start.empty() && !end.empty()) parts.push_back("nodes " + start + "-" + end);
  if (!count.empty()) parts.push_back(count + " folded");
  return joined(parts, " · ");
}

// The metadata id wins. If it is missing, not a string or blank, the `_routed` object inside the
// content's `raw_data` is asked instead.
std::string routedFromChain(const protocol::Node& node) {
  const base::json::Value& routed = valueAt(node.Metadata, "routed_from_chain_id");
  if (routed.is_string()) {
    const std::string_view id = base::trimSpace(routed.get_ref<const std::string&>());
    if (!id.empty()) return std::string(id);
  }
  const base::json::Value& raw = valueAt(node.Content, "raw_data");
  if (raw.is_object()) {
    const auto inner = raw.find("_routed");
    if (inner != raw.end() && inner->is_object()) return firstText(*inner, {"from_chain_id"});
  }
  return {};
}

int messageLineCount(std::string_view s) {
  std::string unified;
  for (size_t i = 0; i < s.size(); ++i) {
    // Only the CR of a CR LF pair is dropped; a lone CR stays in the text and is not counted as a
    // break.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    unified += s[i];
  }
  const std::string_view trimmed = base::trimSpace(unified);
  if (trimmed.empty()) return 0;
  // Counts breaks plus one, after the trim has removed those at either end: "Docs done:\n-
  // README\n- usage\n" has two breaks left and gives 3, enough for longText to fold it.
  return 1 + static_cast<int>(std::count(trimmed.begin(), trimmed.end(), '\n'));
}

std::string renderTimelineThoughtsHeader(const protocol::Node& first, const protocol::Node& last, size_t count,
                                        int width) {
  std::string meta = timelineNodeMeta(first);
  // The last sequence is appended straight to the first node's meta, which ends in its own
  // sequence: "chain-12 · 2" becomes "chain-12 · 2-3". A single thought keeps the plain meta.
  if (count >= 2) meta += "-" + std::to_string(last.Sequence);
  return text::truncate(text::Style().foreground(colorMuted).bold(true).render("◌  THINKING") + "   " +
                            dimStyle.render(timelineRowText(meta)),
                        width, "...");
}

void renderTimelineThought(const protocol::Node& thought, bool first, int width, std::vector<std::string>& out) {
  const std::string body(base::trimSpace(timelineNodeText(thought)));
  // Returning before the bar row is pushed keeps a blank thought from leaving a stray separator.
  if (body.empty()) return;
  const std::string bar = text::Style().foreground(colorBorder).render("│") + " ";
  if (!first) out.push_back(bar);
  const text::Style fit = text::Style().maxWidth(width);
  // The wrap leaves 2 cells for the bar and its blank. No line cap applies here, so a long thought
  // is shown in full.
  for (const auto& line : renderMarkdownLines(body, std::max(width - 2, 8), colorMuted)) {
    out.push_back(fit.render(bar + line));
  }
}

std::vector<std::string> renderTimelineThoughts(const std::vector<protocol::Node>& thoughts, int width) {
  std::vector<std::string> out;
  // Must come before `front()` and `back()`, which are undefined on an empty vector.
  if (thoughts.empty()) return out;
  out.push_back(renderTimelineThoughtsHeader(thoughts.front(), thoughts.back(), thoughts.size(), width));
  for (size_t i = 0; i < thoughts.size(); ++i) renderTimelineThought(thoughts[i], i == 0, width, out);
  return out;
}

timelineLines renderTimelineSummaryNode(int width, const std::map<std::string, bool>& expanded,
                                        std::string_view focusKey, const protocol::Node& node) {
  // The "summary:" prefix keeps this fold state apart from the "system:" keys in the same map.
  const std::string key = "summary:" + activityNodeKey(node);
  const bool open = isOpen(expanded, key);
  const std::string body = contentText(node, {"summary", "summary_text", "text"});
  header head{"◈", "COMPRESSED", colorPurple, timelineSummarySpan(node), timelineNodeClock(node),
              toggleSegment(open, "summary"), open || body.empty() ? "" : firstLine(body)};
  timelineLines out;
  out.lines.push_back(timelineToolLine(head.render(), width, 0, focusKey == key));
  if (open) {
    for (const auto& line : openBodyLines(body, std::max(width - 6, 8), colorMuted)) {
      out.lines.push_back(bodyLine(line, width));
    }
  }
  out.hits.push_back({key, 0, static_cast<int64_t>(out.lines.size()) - 1});
  return out;
}

// Draws the end of a background command as one foldable entry: outcome, command and meta in the
// header, and the facts and output in the body when open.
timelineLines renderCommandCompleteTimelineNode(int width, const std::map<std::string, bool>& expanded,
                                                std::string_view focusKey, const protocol::Node& node) {
  const std::string key = systemTimelineKey(node);
  const bool open = isOpen(expanded, key);
  const std::string command =
      firstNonEmpty({contentText(node, {"command"}), contentText(node, {"cmd"}), "background command"});
  const std::string session = contentText(node, {"session_id"});
  const std::string status = contentText(node, {"status"});
  const int64_t exitCode = anyInt(valueAt(node.Content, "exit_code"));
  const std::string duration = contentText(node, {"duration"});
  const std::string output = firstNonEmpty({contentText(node, {"output_summary"}), contentText(node, {"output"}),
                                            contentText(node, {"summary"}), contentText(node, {"result"})});
  const std::string lowerStatus = base::toLower(status);
  // A given status decides alone, and the exit code counts only without one. So "failed" with exit
  // code 0 is drawn as a failure, and no status with exit code 2 shows the word "exit 2".
  const bool success = status.empty() ? exitCode == 0 : lowerStatus.starts_with("success");
  std::string word;
  if (success) {
    word = status.empty() || lowerStatus == "success" ? "success" : status;
  } else {
    word = status.empty() ? "exit " + std::to_string(exitCode) : status;
  }
  std::string preview;
  if (success && !open) {
    // An output line equal to the toggle word is left out, as the header would say "success"
    // twice. A failed command gets no preview at all.
    if (std::string line = firstLine(output); !line.empty() && line != word) preview = std::move(line);
  }
  header head{success ? "✓" : "!",
              "TERMINAL DONE",
              success ? colorGreen : colorRed,
              joined({firstLine(command), shortID(session), duration}, " · "),
              timelineNodeMeta(node),
              toggleSegment(open, word),
              preview};
  timelineLines out;
  out.lines.push_back(timelineToolLine(head.render(), width, 0, focusKey == key));
  if (open) {
    std::vector<std::string> facts;
    if (!session.empty()) facts.push_back("Session: " + session);
    if (!duration.empty()) facts.push_back("Duration: " + duration);
    if (!word.empty()) facts.push_back("Status: " + word);
    // The blank lines between paragraphs make markdown render command, facts and output as
    // separate blocks; without them they would run together.
    std::vector<std::string> paragraphs{"Command: " + command, joined(facts, " · ")};
    if (!base::trimSpace(output).empty()) paragraphs.push_back(output);
    for (const auto& line : openBodyLines(joined(paragraphs, "\n\n"), std::max(width - 4, 8), colorText)) {
      out.lines.push_back(bodyLine(line, width));
    }
  }
  out.hits.push_back({key, 0, static_cast<int64_t>(out.lines.size()) - 1});
  return out;
}

// Chooses the entry by the lower-cased event name, accepting a dotted and an underscored spelling
// for closed and finished chains. Most branches only fill `entry` for renderSystemEntry at the
// end; the workspace context, command completions and blank events return early.
timelineLines renderSystemTimelineNode(int width, const std::map<std::string, bool>& expanded,
                                       std::string_view focusKey, const protocol::Node& node) {
  const std::string event = base::toLower(contentText(node, {"event_type", "event"}));
  const std::string meta = timelineNodeMeta(node);
  const std::string key = systemTimelineKey(node);
  systemEntry entry;
  if (event == "chain.closed" || event == "chain_closed") {
    const std::string reason = firstNonEmpty({contentText(node, {"reason"}), contentText(node, {"summary"})});
    const std::string chain = firstNonEmpty({contentText(node, {"child_chain_id"}), contentText(node, {"chain_id"})});
    entry.head = {"○", "CHAIN CLOSED", colorDim, shortID(chain), meta, "", firstLine(reason)};
    entry.body = reason;
  } else if (event == "chain.finished" || event == "chain_finished") {
    const std::string child = contentText(node, {"child_chain_id"});
    const std::string summary = firstNonEmpty({contentText(node, {"summary"}), contentText(node, {"result_summary"})});
    const std::string purpose = contentText(node, {"child_chain_purpose"});
    entry.head = {"✓", child.empty() ? "CHAIN FINISHED" : "SUBAGENT FINISHED", colorGreen, shortID(child), meta, "",
                  summary.empty() ? firstLine(purpose) : firstLine(summary)};
    // With both texts present, the purpose comes first and the summary follows as its own
    // paragraph; the folded preview prefers the summary.
    entry.body = !purpose.empty() && !summary.empty() ? purpose + "\n\n" + summary : firstNonEmpty({purpose, summary});
    entry.foldable = true;
    entry.toggleWord = "summary";
  } else if (event == "child_chain_init" || event == "child_chain_spawned") {
    const bool spawned = event == "child_chain_spawned";
    const std::string purpose = contentText(node, {"purpose"});
    entry.head = {"◆", spawned ? "SUBAGENT SPAWNED" : "CHAIN STARTED", colorPurple,
                  spawned ? shortID(contentText(node, {"child"})) : "", meta, "", firstLine(purpose)};
    entry.body = purpose;
  } else if (event == "ozmira_code_context") {
    // Built as a single row without a hit or a body, so it can be neither focused nor opened.
    const std::string line = dimStyle.render("·  workspace context attached   " + timelineRowText(meta));
    return {{text::truncate(line, width, "...")}, {}};
  } else if (event == "chain_message_received") {
    const std::string message = contentText(node, {"message"});
    // A long message folds and previews its first line. A short one stays fixed with its body
    // visible, so it needs no preview.
    const bool isLong = longText(message);
    entry.head = {"◈", "CHAIN MESSAGE", colorBlue,
                  "from " + shortID(contentText(node, {"from_chain_id"})) + " · " +
                      firstNonEmpty({contentText(node, {"message_type"}), "info"}),
                  meta, "", isLong ? firstLine(message) : ""};
    entry.body = message;
    entry.bodyColor = colorText;
    entry.foldable = isLong;
    entry.toggleWord = "message";
  } else if (isCommandCompleteSystemNode(node)) {
    return renderCommandCompleteTimelineNode(width, expanded, focusKey, node);
  } else {
    const std::string body = timelineNodeText(node);
    // An event of no known kind and without text yields no rows at all, not even a header.
    if (base::trimSpace(body).empty()) return {};
    const bool isLong = longText(body);
    entry.head = {"○", "SYSTEM", colorPurple, "", meta, "", isLong ? firstLineOfSanitized(body) : ""};
    entry.body = body;
    entry.foldable = isLong;
    entry.toggleWord = "details";
  }
  return renderSystemEntry(std::move(entry), width, expanded, focusKey, key);
}

namespace {

std::string regularTimelineHeader(int width, const protocol::Node& node) {
  header head{"○", "", colorDim, "", timelineNodeMeta(node), "", ""};
  if (node.NodeType == "perception") {
    head.glyph = "●";
    head.title = "YOU";
    head.color = colorBlue;
    if (std::string routed = routedFromChain(node); !routed.empty()) head.subtitle = "via " + shortID(routed);
  } else if (node.NodeType == "transmission") {
    head.glyph = "●";
    head.title = "OZMIRA";
    head.color = colorAccent;
  } else {
    // Other node types show their own name as the title. It is cleaned here because the header
    // prints titles unchanged.
    head.title = base::toUpper(timelineRowText(node.NodeType));
  }
  return text::truncate(head.render(), width, "...");
}

// Drawing, readiness and preparation all take their width from here. If one of them used another
// width, work prepared ahead would not match what is drawn.
int regularBodyWidth(int width) { return std::max(width - 2, 8); }

}  // namespace

std::vector<std::string> renderRegularTimelineNode(int width, const protocol::Node& node) {
  std::string kept;
  // `body` is only a view, so `node` and `kept` must stay alive and unchanged until the markdown
  // has been appended.
  const std::string_view body = base::trimSpace(timelineNodeTextView(node, kept));
  if (body.empty()) return {};
  std::vector<std::string> out{regularTimelineHeader(width, node)};
  appendMarkdownSource(body, regularBodyWidth(width), colorText, out);
  return out;
}

std::vector<std::string> renderRegularTimelinePiece(int width, const protocol::Node& node,
                                                    const markdownPieces& pieces, size_t piece) {
  std::vector<std::string> out;
  // Only piece 0 carries the header, so appending the pieces in order gives one header followed by
  // the whole text.
  if (piece == 0) out.push_back(regularTimelineHeader(width, node));
  for (auto& line : pieces.render(piece, regularBodyWidth(width), colorText)) out.push_back(std::move(line));
  return out;
}

bool regularTimelinePieceReady(int width, const markdownPieces& pieces, size_t piece) {
  return pieces.ready(piece, regularBodyWidth(width), colorText);
}

void prepareRegularTimelinePiece(int width, const markdownPieces& pieces, size_t piece,
                                 markdownPieces::clock::time_point until) {
  pieces.prepare(piece, regularBodyWidth(width), colorText, until);
}

}  // namespace ozmira::tui
